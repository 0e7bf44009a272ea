// Pictures of the qualification dashboard on a booted unit for the banners a run on this unit does
// not reach by itself (the USB evidence drive's states, a drive that is not the run's in the way, a
// blocked run, a stop on its way) from fixtures of the status block, the confirmations of the chain
// that only those states open, the dashboard's once-a-second timer, and an abandon the SD Card
// Thread refuses after it was handed over.
// A run of service 489 from the screens, with its controlled power cycle, is the simulator's
// scenario docs/scenarios/qualification-489.txt. With TLQ_SCREENS_UPDATE=1 the pictures go to
// docs/images/qualification/, otherwise to the test's build folder.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqJournal.h"
#include "sim/board/board.h"
#include "sim/media/usb_drive_image.h"
#include "tests/support/exploration.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/screens/hmi_scenario.h"
#include "tests/ui/screens/picture_files.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/QualificationService.h"
#include "ui/service/qualification/JrwSdqDashboard.h"
#include "usb/UsbService.h"

namespace {

using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::wait_ms;
using sim::kSecond;

// A state of the status block as the SD Card Thread would publish it (fields it leaves alone in
// these states), the words read beside it, and what the dashboard must show.
struct Fixture {
    const char* name;
    uint32_t state;
    uint32_t reason;
    uint32_t leaf;
    uint32_t step;
    uint32_t flags;
    bool usb;
    bool abort;
    uint32_t power; // state of the power-cut diagnostic
    const char* banner;
    uint32_t evidence = JRW_SDQ_USB_EVIDENCE_IDLE; // the evidence recording's state
};

const std::vector<Fixture> kFixtures = {
    {"dashboard-01-no-run", JRW_SDQ_WORKFLOW_NOT_STARTED, 0, 0, 0, 0, false, false, 0,
     "NO ACTIVE QUALIFICATION"},
    {"dashboard-02-usb-drive-not-detected", JRW_SDQ_WORKFLOW_NOT_STARTED,
     JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED, 0, 0, 0, false, false, 0, "USB DRIVE NOT DETECTED"},
    {"dashboard-03-usb-drive-required", JRW_SDQ_WORKFLOW_WAITING, JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED, 0, 0,
     JRW_SDQ_SESSION_USB_EVIDENCE, false, false, 0, "USB DRIVE REQUIRED"},
    {"dashboard-04-checking-usb-drive", JRW_SDQ_WORKFLOW_WAITING, JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED, 0, 0,
     JRW_SDQ_SESSION_USB_EVIDENCE, true, false, 0, "CHECKING USB EVIDENCE DRIVE"},
    {"dashboard-05-stopping", JRW_SDQ_WORKFLOW_RUNNING, 0, JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB, 1, 0, false, true,
     0, "STOPPING SAFELY"},
    {"dashboard-06-run-stopped", JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_OPERATOR_ABANDONED,
     JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB, 1, 0, false, false, 0, "RUN STOPPED SAFELY"},
    {"dashboard-07-blocked", JRW_SDQ_WORKFLOW_BLOCKED, JRW_SDQ_REASON_CID_MISMATCH, JRW_SDQ_LEAF_IDENTITY, 3,
     0, false, false, 0, "ATTENTION REQUIRED"},
    {"dashboard-08-preparing-power-checkpoint", JRW_SDQ_WORKFLOW_RUNNING, 0, JRW_SDQ_LEAF_CONTROLLED_RECOVERY,
     6, 0, false, false, JRW_POWER_CUT_DIAGNOSTIC_PREPARING, "PREPARING POWER CHECKPOINT"},
    {"dashboard-09-power-restored", JRW_SDQ_WORKFLOW_RUNNING, 0, JRW_SDQ_LEAF_CONTROLLED_RECOVERY, 6, 0,
     false, false, JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING, "POWER RESTORED"},
    {"dashboard-10-power-restored-verified", JRW_SDQ_WORKFLOW_RUNNING, 0, JRW_SDQ_LEAF_CONTROLLED_RECOVERY, 6,
     0, false, false, JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, "POWER RESTORED"},
    {"dashboard-11-remove-usb-drive", JRW_SDQ_WORKFLOW_WAITING, JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED,
     JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB, 8, JRW_SDQ_SESSION_USB_EVIDENCE, true, false, 0, "REMOVE USB DRIVE",
     JRW_SDQ_USB_EVIDENCE_INCOMPLETE},
    {"dashboard-12-usb-drive-not-removed", JRW_SDQ_WORKFLOW_BLOCKED,
     JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED, JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB, 8,
     JRW_SDQ_SESSION_USB_EVIDENCE, true, false, 0, "USB DRIVE NOT REMOVED"},
};

void picture(const std::string& name) {
    std::string error;
    if (!sim::board().lcd().save_png(hmi_test::picture_path("qualification", name), &error)) {
        note_text("save_error", error);
    }
}

void publish(const Fixture& f) {
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    s.WorkflowState = f.state;
    s.TerminalReason = f.reason;
    s.CurrentLeaf = f.leaf;
    s.CurrentStep = f.step;
    s.SessionFlags = f.flags;
    s.UsbEvidenceState = f.evidence;
    s.Mode = f.state == JRW_SDQ_WORKFLOW_NOT_STARTED ? JRW_SDQ_MODE_NONE : JRW_SDQ_MODE_FULL_RUN;
    s.RunId = f.state == JRW_SDQ_WORKFLOW_NOT_STARTED ? 0 : 299635219u;
    s.ProgressPermille = f.state == JRW_SDQ_WORKFLOW_NOT_STARTED ? 0 : 420;
    mJrwSdqAbortPending = f.abort;
    // The recovery after a controlled cut ends within the boot's first seconds, before the home
    // screen brings the dashboard back: these banners are drawn from a fixture of its state.
    gJrwPowerCutDiagnosticStatus.State = static_cast<E_JrwPowerCutDiagnosticState>(f.power);
}

std::string bannerShown() {
    GX_CONST GX_CHAR* text = nullptr;
    gx_prompt_text_get(&mJrwSdqWidgets.BannerPrompt, &text);
    return text != nullptr ? text : "";
}

// A drive put into the port or pulled, and the USB Thread's verdict awaited (at most 20 s).
void driveInPort(const std::string& drive, bool in) {
    if (in) {
        sim::board().usb().insert(drive);
    } else {
        sim::board().usb().remove();
    }
    for (int i = 0; i < 200 && (gIsUsbStickMounted != 0u) != in; ++i) {
        wait_ms(100);
    }
}

TEST(QualificationPictures, EachBannerFromAStatusFixtureAndTheScreensItOpens) {
    tlq::test::TempDir dir;
    const std::string drive = dir.file("drive.img");
    ASSERT_TRUE(sim::make_usb_drive_image(drive, 16));
    const std::string r = hmi_test::boot(180 * kSecond, [&drive] {
        hmi_test::wait_for_home();
        on_gui([] { gRamConfig.Ui_AccessCodes = {0, 0, 0}; });
        for (const Fixture& f : kFixtures) {
            driveInPort(drive, f.usb);
            on_gui([&f] {
                publish(f);
                appJrwSdqDashboard();
            });
            wait_ms(1500); // a refresh of the dashboard's timer, drawn
            note_text(f.name, bannerShown());
            picture(f.name);
        }
        on_gui([] { gJrwPowerCutDiagnosticStatus.State = JRW_POWER_CUT_DIAGNOSTIC_IDLE; });
        // The stop's confirmation from the stopping run's button 9, the abandonment's from the
        // blocked run's, and the refusal of a stop asked twice.
        const std::vector<std::pair<const char*, std::function<void()>>> screens = {
            {"chain-01-stop-warning", [] { appJrwSdqAbortWarning(); }},
            {"chain-02-abandon-warning", [] { appJrwSdqAbandonWarning(); }},
            {"chain-03-usb-drive-missing", [] { appJrwSdqUsbEvidenceUnavailable(); }},
            {"chain-04-continue", [] { appJrwSdqService(JRW_SDQ_SERVICE_CONTINUE); }},
            {"chain-05-refused",
             [] {
                 mJrwSdqRequestedService = JRW_SDQ_SERVICE_LANE_DIAGNOSTIC;
                 appJrwSdqStart();
             }},
            {"chain-06-read-only-start",
             [] {
                 mJrwSdqRequestedService = JRW_SDQ_SERVICE_IDENTITY;
                 appJrwSdqStartScreen();
             }},
        };
        for (const auto& s : screens) {
            on_gui([&s] {
                // A run that owns work: a new request is refused.
                gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_RUNNING;
                s.second();
            });
            wait_ms(500);
            note_text(s.first, hmi_test::shown_name());
            picture(s.first);
        }
        // The dashboard's own timer: its first event a second after it opens, then every second.
        // The GUI's timers count 20 ms ticks of their own: a dashboard opened between two of them
        // gets its first event up to one such tick early.
        hmi_test::watch(gx_widget_of(&MsgNavScreen));
        unsigned opened_ms = 0;
        on_gui([&opened_ms] {
            opened_ms = hmi_test::now_ms();
            appJrwSdqDashboard();
        });
        wait_ms(4500);
        on_gui([opened_ms] {
            std::string gaps;
            unsigned last = opened_ms;
            for (unsigned t : hmi_test::times_of(GX_EVENT_TIMER)) {
                gaps += (gaps.empty() ? "" : ",") + std::to_string(t - last);
                last = t;
            }
            note_text("timer_gaps_ms", gaps);
        });
    });
    sim::board().usb().remove();
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    for (const Fixture& f : kFixtures) {
        EXPECT_EQ(reported_text(r, f.name), f.banner) << r;
    }
    // Each gap is measured after the GUI's code ran, so it may be later by that code's time.
    std::vector<long long> gaps;
    std::stringstream text(reported_text(r, "timer_gaps_ms"));
    for (std::string gap; std::getline(text, gap, ',');) {
        gaps.push_back(std::stoll(gap));
    }
    const long long slack_ms = tlq::test::code_time_slack() / sim::kMillisecond;
    ASSERT_EQ(gaps.size(), 4u) << r;
    EXPECT_GT(gaps[0], 1000 - static_cast<long long>(GX_SYSTEM_TIMER_MS)) << r;
    EXPECT_LE(gaps[0], 1000 + slack_ms) << r;
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        EXPECT_NEAR(gaps[i], 1000, slack_ms) << i << "\n" << r;
    }
}

// A finger's tap: down, 100 ms, up, and the screen's answer awaited.
void tap(int x, int y) {
    hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, x, y);
    wait_ms(100);
    hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_UP, x, y);
    wait_ms(300);
}

constexpr int kRightButtonX = 759;
constexpr int kRightButtonY = 439;

// The operator clears a blocked run's saved state from its dashboard; the abandon is handed to the
// SD Card Thread, and a test host asks for a scrub before the SD Card Thread's next pass takes it:
// the SD Card Thread refuses the abandon, and the operator is shown the refusal (the run and its
// journal stay), not a dashboard that looks as if the request was taken.
TEST(QualificationPictures, AnAbandonTheSdCardThreadRefusesIsShown) {
    const std::string r = hmi_test::boot(30 * kSecond, [] {
        hmi_test::wait_for_home();
        on_gui([] {
            gRamConfig.Ui_AccessCodes = {0, 0, 0};
            gRamConfig.Log_Spares[0] = JRW_SDQ_JOURNAL_MAGIC; // the blocked run's journal
            S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
            s.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
            s.TerminalReason = JRW_SDQ_REASON_LEAF_FAILED;
            s.Mode = JRW_SDQ_MODE_FULL_RUN;
            s.CurrentLeaf = JRW_SDQ_LEAF_FULL_ADDRESS_SCRUB;
            s.CurrentStep = 8;
            s.RunId = 299635219u;
            appJrwSdqDashboard();
        });
        wait_ms(1500);
        note_text("dashboard", bannerShown());
        tap(kRightButtonX, kRightButtonY); // CLEAR SAVED RUN
        note_text("warning", hmi_test::shown_name());
        // Check, released just after a pass of the SD Card Thread: the abandon is handed over and
        // waits for its next pass.
        hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_DOWN, kRightButtonX, kRightButtonY);
        wait_ms(100);
        const uint32_t heartbeat = gJrwSdQualificationStatus.Heartbeat;
        while (gJrwSdQualificationStatus.Heartbeat == heartbeat) {
            tx_thread_sleep(1);
        }
        hmi_test::touch(SF_TOUCH_PANEL_V2_EVENT_UP, kRightButtonX, kRightButtonY);
        tx_thread_sleep(1);
        note_text("handed_over", gJrwSdQualificationAbandonCommand != 0 ? "yes" : "no");
        gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND; // the host's scrub
        wait_ms(2500);                                                    // the dashboard's next refresh
        note_text("screen", hmi_test::shown_name());
        std::string text;
        on_gui([&text] { text = MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text; });
        for (char& c : text) {
            c = c == '\r' ? '|' : c;
        }
        note_text("message", text);
        note_text("journal", gRamConfig.Log_Spares[0] == JRW_SDQ_JOURNAL_MAGIC ? "kept" : "erased");
        picture("chain-07-abandon-refused-by-the-sd-card-thread");
    });
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "dashboard"), "ATTENTION REQUIRED") << r;
    EXPECT_EQ(reported_text(r, "warning"), "MsgNavScreen") << r;
    ASSERT_EQ(reported_text(r, "handed_over"), "yes") << r;
    EXPECT_EQ(reported_text(r, "screen"), "MsgNavScreen") << r;
    EXPECT_EQ(reported_text(r, "message"),
              "Saved qualification abandonment was not accepted: 0x1D.||No journal state was changed.")
        << r;
    EXPECT_EQ(reported_text(r, "journal"), "kept") << r;
}

} // namespace
