// The qualification dashboard's decisions as case tables: the banner row (with its colours and
// whether the power-cycle alert replaces the phase), the phase, the summary line, the step number,
// the USB evidence word, the labels of the task buttons and the progress shown.
#include <gtest/gtest.h>

#include <string>

#include "qualification/JrwPowerCutDiagnostic.h"
#include "ui/service/qualification/JrwSdqDashboardRules.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

// The workflow states, reasons, leaf and modes under short names so the case tables stay readable;
// each case is built from these names rather than written out in full.
constexpr uint32_t kNotStarted = JRW_SDQ_WORKFLOW_NOT_STARTED;
constexpr uint32_t kReady = JRW_SDQ_WORKFLOW_READY;
constexpr uint32_t kPausing = JRW_SDQ_WORKFLOW_PAUSING;
constexpr uint32_t kRunning = JRW_SDQ_WORKFLOW_RUNNING;
constexpr uint32_t kPaused = JRW_SDQ_WORKFLOW_PAUSED;
constexpr uint32_t kWaiting = JRW_SDQ_WORKFLOW_WAITING;
constexpr uint32_t kComplete = JRW_SDQ_WORKFLOW_COMPLETE;
constexpr uint32_t kBlocked = JRW_SDQ_WORKFLOW_BLOCKED;
constexpr uint32_t kUsbRequired = JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED;
constexpr uint32_t kAbandoned = JRW_SDQ_REASON_OPERATOR_ABANDONED;
constexpr uint32_t kDriveInTheWay = JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED;
constexpr uint32_t kRecovery = JRW_SDQ_LEAF_CONTROLLED_RECOVERY;
constexpr uint32_t kFull = JRW_SDQ_MODE_FULL_RUN;
constexpr uint32_t kSingle = JRW_SDQ_MODE_INDIVIDUAL;
// The completed-step mask's bit 6, used alone in a single-leaf run to show that this bit by itself
// does not give "FINAL CHECKS" outside a full run.
constexpr uint32_t kStep6 = 1u << 6;

// Colour resource IDs that the expected banner rows carry as their fill and text colours.
constexpr GX_RESOURCE_ID kLightBlue = GX_COLOR_ID_A_KRV_LIGHT_BLUE;
constexpr GX_RESOURCE_ID kDarkBlue = GX_COLOR_ID_A_KRV_DARK_BLUE;
constexpr GX_RESOURCE_ID kWhite = GX_COLOR_ID_A_KRV_WHITE;
constexpr GX_RESOURCE_ID kBlack = GX_COLOR_ID_A_KRV_BLACK;
constexpr GX_RESOURCE_ID kYellow = GX_COLOR_ID_A_KRV_YELLOW;
constexpr GX_RESOURCE_ID kRed = GX_COLOR_ID_A_KRV_RED;
constexpr GX_RESOURCE_ID kGreen = GX_COLOR_ID_A_KRV_GREEN;

// A status and the words read beside it.
struct Situation {
    // The defaults describe an idle full-run status: not started, no reason, leaf 0, nothing
    // completed, no stop pending, the power-cut diagnostic idle, no drive mounted and logging not
    // stopped. Each case changes only the fields it is about.
    uint32_t state = kNotStarted;
    uint32_t reason = 0;
    uint32_t leaf = 0;
    uint32_t mode = kFull;
    uint32_t mask = 0;
    bool abort = false;
    uint32_t power = JRW_POWER_CUT_DIAGNOSTIC_IDLE;
    bool usb = false;
    bool logging_stopped = false;
};

// Turns a Situation into the dashboard's inputs, the same shape that jrwSdqBannerRow,
// jrwSdqDashboardCompose and jrwSdqSummaryLine read.
struct Fixture {
    // in.Status points at this object's own status member, so a copy of a Fixture would still read
    // the original's status. Tests therefore build it in place and change f.status directly before
    // composing.
    S_JrwSdQualificationStatus status = {};
    S_JrwSdqDashboardInputs in = {};

    explicit Fixture(const Situation& s) {
        status.WorkflowState = s.state;
        status.TerminalReason = s.reason;
        status.CurrentLeaf = s.leaf;
        status.Mode = s.mode;
        status.CompletedStepMask = s.mask;
        // A fixed run id, which is why every expected summary line reads "Run 311".
        status.RunId = 311;
        uint32_t count = 0;
        // The catalog the firmware itself supplies, so phase names and summary leaf names come
        // from it; count is filled in by the call and passed on as CatalogCount.
        in.Catalog = SdCardGetJrwQualificationCatalog(&count);
        in.CatalogCount = count;
        in.Status = &status;
        in.AbortPending = s.abort;
        in.PowerCutState = s.power;
        in.UsbMounted = s.usb;
        in.LoggingStopped = s.logging_stopped;
    }
};

// Sets the three fields most cases differ by. The with_ helpers take and return a Situation by
// value, so they nest: with_usb(at(kWaiting, kUsbRequired)) is a run waiting for its evidence
// drive while a drive is mounted.
Situation at(uint32_t state, uint32_t reason = 0, uint32_t leaf = 0) {
    Situation s;
    s.state = state;
    s.reason = reason;
    s.leaf = leaf;
    return s;
}
Situation with_abort(Situation s) {
    s.abort = true;
    return s;
}
Situation with_usb(Situation s) {
    s.usb = true;
    return s;
}
Situation with_power(Situation s, uint32_t power) {
    s.power = power;
    return s;
}
Situation with_logging_stopped(Situation s) {
    s.logging_stopped = true;
    return s;
}
// Mode and mask are set together because the same mask is read differently in a full run and in a
// single-leaf run. For example, 0x7F (steps 0 to 6 done) at leaf 6 gives "FINAL CHECKS" only in a
// full run.
Situation with_mask(Situation s, uint32_t mode, uint32_t mask) {
    s.mode = mode;
    s.mask = mask;
    return s;
}

// The first matching row decides; each case sits where a neighbouring row would also match.
TEST(QualificationDashboardRules, TheFirstMatchingBannerRowDecides) {
    // what labels the case in the failure trace, fill and text are the expected colour IDs, and
    // alert says whether the power-cycle alert replaces the phase.
    const struct {
        const char* what;
        Situation situation;
        const char* banner;
        GX_RESOURCE_ID fill;
        GX_RESOURCE_ID text;
        bool alert;
    } cases[] = {
        {"stop accepted, run active", with_abort(at(kRunning)), "STOPPING SAFELY", kYellow, kBlack, false},
        {"stop accepted, run waiting", with_abort(at(kWaiting, kUsbRequired)), "STOPPING SAFELY", kYellow,
         kBlack, false},
        {"stop accepted, run ended", with_abort(at(kBlocked, kAbandoned)), "RUN STOPPED SAFELY", kYellow,
         kBlack, false},
        {"no run, drive refused", at(kNotStarted, kUsbRequired), "USB DRIVE NOT DETECTED", kRed, kWhite,
         false},
        {"no run", at(kNotStarted), "NO ACTIVE QUALIFICATION", kDarkBlue, kWhite, false},
        {"no run, a drive mounted", with_usb(at(kNotStarted)), "NO ACTIVE QUALIFICATION", kDarkBlue, kWhite,
         false},
        {"ready", at(kReady), "QUALIFICATION READY", kLightBlue, kWhite, false},
        {"complete", with_mask(at(kComplete), kFull, 0x3FF), "QUALIFICATION COMPLETE", kGreen, kWhite, false},
        {"complete, the card given up", with_logging_stopped(with_mask(at(kComplete), kFull, 0x3FF)),
         "QUALIFICATION COMPLETE", kGreen, kWhite, false},
        {"stopped by the operator", at(kBlocked, kAbandoned, kRecovery), "RUN STOPPED SAFELY", kYellow,
         kBlack, false},
        {"blocked", at(kBlocked, JRW_SDQ_REASON_LEAF_FAILED), "ATTENTION REQUIRED", kRed, kWhite, false},
        {"blocked by a drive left mounted", at(kBlocked, kDriveInTheWay, 1), "USB DRIVE NOT REMOVED", kRed,
         kWhite, false},
        {"stop accepted, waiting for the drive's removal", with_abort(at(kWaiting, kDriveInTheWay, 1)),
         "STOPPING SAFELY", kYellow, kBlack, false},
        {"waiting for the drive's removal", with_usb(at(kWaiting, kDriveInTheWay, 1)), "REMOVE USB DRIVE",
         kRed, kWhite, false},
        {"waiting for the drive's removal at the recovery", with_usb(at(kWaiting, kDriveInTheWay, kRecovery)),
         "REMOVE USB DRIVE", kRed, kWhite, false},
        {"blocked at the checkpoint",
         with_power(at(kBlocked, 16, kRecovery), JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER),
         "ATTENTION REQUIRED", kRed, kWhite, false},
        {"drive checked", with_usb(at(kWaiting, kUsbRequired)), "CHECKING USB EVIDENCE DRIVE", kLightBlue,
         kWhite, false},
        {"drive awaited", at(kWaiting, kUsbRequired), "USB DRIVE REQUIRED", kRed, kWhite, false},
        {"drive awaited at the recovery", at(kWaiting, kUsbRequired, kRecovery), "USB DRIVE REQUIRED", kRed,
         kWhite, false},
        {"holding for the cut",
         with_power(at(kRunning, 0, kRecovery), JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER),
         "OPERATOR ACTION REQUIRED", kRed, kWhite, true},
        {"holding, another leaf", with_power(at(kRunning, 0, 4), JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER),
         "QUALIFICATION RUNNING", kLightBlue, kWhite, false},
        {"preparing the cut", with_power(at(kRunning, 0, kRecovery), JRW_POWER_CUT_DIAGNOSTIC_PREPARING),
         "PREPARING POWER CHECKPOINT", kLightBlue, kWhite, false},
        {"recovery running",
         with_power(at(kRunning, 0, kRecovery), JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING), "POWER RESTORED",
         kLightBlue, kWhite, false},
        {"recovery passed", with_power(at(kRunning, 0, kRecovery), JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED),
         "POWER RESTORED", kGreen, kWhite, false},
        {"paused at the recovery", at(kPaused, JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED, kRecovery),
         "CHECKPOINT READY", kYellow, kBlack, false},
        {"paused elsewhere", at(kPaused, JRW_SDQ_REASON_MANUAL_CONTINUATION_REQUIRED, 3),
         "QUALIFICATION RUNNING", kLightBlue, kWhite, false},
        {"waiting at the recovery", at(kWaiting, 0, kRecovery), "PREPARING POWER TEST", kLightBlue, kWhite,
         false},
        {"saving a checkpoint", at(kPausing, 0, 2), "SAVING SAFE CHECKPOINT", kLightBlue, kWhite, false},
        {"after the recovery", with_mask(at(kRunning, 0, 6), kFull, 0x7F), "FINAL CHECKS", kLightBlue, kWhite,
         false},
        {"a single leaf with step 6 set", with_mask(at(kRunning, 0, 6), kSingle, kStep6),
         "QUALIFICATION RUNNING", kLightBlue, kWhite, false},
        {"running", with_mask(at(kRunning, 0, 1), kFull, 0x3), "QUALIFICATION RUNNING", kLightBlue, kWhite,
         false},
    };
    // Each case is checked twice: once for the row jrwSdqBannerRow picks, and once to confirm that
    // jrwSdqDashboardCompose copies that row's banner and alert flag into the view, so the
    // composed view cannot disagree with the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.situation);
        const S_JrwSdqBannerRow* row = jrwSdqBannerRow(&f.in);
        EXPECT_STREQ(row->Banner, c.banner);
        EXPECT_EQ(row->Fill, c.fill);
        EXPECT_EQ(row->Text, c.text);
        EXPECT_EQ(row->PowerAlert, c.alert);
        S_JrwSdqDashboardView view = {};
        jrwSdqDashboardCompose(&f.in, &view);
        EXPECT_STREQ(view.Banner, c.banner);
        EXPECT_EQ(view.PowerAlert, c.alert);
    }
}

TEST(QualificationDashboardRules, InstructionsOfTheBlockedAndTheWaitingRun) {
    // The blocked instruction puts the terminal reason's number into the sentence, as the expected
    // text shows, and tells the operator to preserve evidence.
    Fixture blocked(at(kBlocked, JRW_SDQ_REASON_CID_MISMATCH));
    S_JrwSdqDashboardView view = {};
    jrwSdqDashboardCompose(&blocked.in, &view);
    EXPECT_STREQ(view.Action,
                 "The run is blocked (reason 15). Preserve evidence and resolve the blocker before "
                 "continuing.");
    // The same view is reused; compose overwrites Action, so the second expectation sees only the
    // waiting run's text. A run waiting for its evidence drive before step 1 says that service 489
    // continues on its own once the drive mounts.
    Fixture waiting(at(kWaiting, kUsbRequired));
    jrwSdqDashboardCompose(&waiting.in, &view);
    EXPECT_STREQ(view.Action,
                 "Qualification has not started step 1. Insert the selected USB evidence drive; "
                 "service 489 will continue automatically after it mounts and passes validation.");
}

// A drive that is not the run's evidence drive: the dashboard names the drive as the cause (not the
// card the phase names) and asks for its removal; blocked once it stayed too long.
TEST(QualificationDashboardRules, InstructionsOfADriveInTheWay) {
    // Leaf 1 still sets the phase, but the instruction blames the mounted drive. Because waiting
    // counts as an active run, the action button offers ABORT.
    Fixture waiting(with_usb(at(kWaiting, kDriveInTheWay, 1)));
    S_JrwSdqDashboardView view = {};
    jrwSdqDashboardCompose(&waiting.in, &view);
    EXPECT_STREQ(view.Phase, "Checking every card address");
    EXPECT_STREQ(view.Action,
                 "The next step has not started: the mounted USB drive is not this run's evidence drive. "
                 "Remove it; the qualification continues automatically once it is removed. The SD card is "
                 "not at fault.");
    EXPECT_STREQ(view.ActionLabel, "ABORT");
    // The same reason once the run is blocked turns the instruction into a request to preserve
    // evidence, and the button into clearing the saved run.
    Fixture blocked(at(kBlocked, kDriveInTheWay, 1));
    jrwSdqDashboardCompose(&blocked.in, &view);
    EXPECT_STREQ(view.Action,
                 "The run stopped before its next step because a USB drive that is not its evidence drive "
                 "stayed mounted. The SD card is not at fault. Preserve evidence, then clear the saved run.");
    EXPECT_STREQ(view.ActionLabel, "CLEAR SAVED RUN");
}

// A completed run that left the card in the qualification layout says that logging has stopped
// until the card is commissioned again, after the completion's own words.
TEST(QualificationDashboardRules, CompletionSaysWhenLoggingHasStopped) {
    S_JrwSdqDashboardView view = {};
    // Without logging_stopped the completion text stands alone. With it, the logging notice
    // follows after a carriage return, so the completion's own words always come first.
    Fixture logging(with_mask(at(kComplete), kFull, 0x3FF));
    jrwSdqDashboardCompose(&logging.in, &view);
    EXPECT_STREQ(view.Action,
                 "Firmware work finished. Preserve and review the evidence before granting qualification "
                 "credit.");
    Fixture stopped(with_logging_stopped(with_mask(at(kComplete), kFull, 0x3FF)));
    jrwSdqDashboardCompose(&stopped.in, &view);
    EXPECT_STREQ(view.Action,
                 "Firmware work finished. Preserve and review the evidence before granting qualification "
                 "credit.\rLogging stopped: commission this card again (service 468).");
}

// The phase comes from the leaf for every started state. Not started ignores the leaf: leaf 5
// still reads "Ready for service 489", while the USB-required reason gives the drive line instead.
// Leaf 7 and 0xFFFFFFFF fall back to "Qualification status".
TEST(QualificationDashboardRules, PhaseByStateAndLeaf) {
    const struct {
        Situation situation;
        const char* phase;
    } cases[] = {
        {at(kNotStarted), "Ready for service 489"},
        {at(kNotStarted, kUsbRequired), "USB evidence drive required"},
        {at(kNotStarted, 0, 5), "Ready for service 489"},
        {at(kRunning, 0, 0), "Confirming card identity"},
        {at(kRunning, 0, 1), "Checking every card address"},
        {at(kWaiting, kUsbRequired, 2), "Preparing qualification media"},
        {at(kRunning, 0, 3), "Testing independent storage lanes"},
        {at(kPausing, 0, 4), "Testing reclaim and wraparound"},
        {at(kBlocked, 8, 5), "Controlled power recovery"},
        {at(kComplete, 0, 6), "Workload endurance"},
        {at(kRunning, 0, 7), "Qualification status"},
        {at(kRunning, 0, 0xFFFFFFFFu), "Qualification status"},
    };
    // The table has no label, so state and leaf are streamed on failure to identify the case.
    for (const auto& c : cases) {
        Fixture f(c.situation);
        S_JrwSdqDashboardView view = {};
        jrwSdqDashboardCompose(&f.in, &view);
        EXPECT_STREQ(view.Phase, c.phase) << c.situation.state << "/" << c.situation.leaf;
    }
}

// Steps are counted from zero: the shown number is step + 1, capped at 10. So 8 shows 9 and 9
// shows 10, while 10, 11 and 0xFFFFFFFF all show 10, with no wraparound from adding one to the top
// value.
TEST(QualificationDashboardRules, StepNumberCountsFromOneAndStopsAtTen) {
    const struct {
        uint32_t step;
        uint32_t shown;
    } cases[] = {{0, 1}, {1, 2}, {8, 9}, {9, 10}, {10, 10}, {11, 10}, {0xFFFFFFFFu, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(jrwSdqStepNumber(c.step), c.shown) << c.step;
    }
}

// The word is "off" whenever the flags lack the evidence bit, even with the state COMPLETE. With
// the bit (alone or in JRW_SDQ_SESSION_ALL), REQUESTED and PREFLIGHT read "preparing", COMPLETE
// reads "complete", INCOMPLETE reads "attention", and IDLE, READY, RECORDING and the unlisted 99
// all read "recording".
TEST(QualificationDashboardRules, UsbWordFollowsTheEvidenceStateOnlyWithEvidence) {
    const struct {
        uint32_t flags;
        uint32_t state;
        const char* word;
    } cases[] = {
        {0, JRW_SDQ_USB_EVIDENCE_RECORDING, "off"},
        {JRW_SDQ_SESSION_INCLUDE_487, JRW_SDQ_USB_EVIDENCE_COMPLETE, "off"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, JRW_SDQ_USB_EVIDENCE_IDLE, "recording"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, JRW_SDQ_USB_EVIDENCE_REQUESTED, "preparing"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, JRW_SDQ_USB_EVIDENCE_PREFLIGHT, "preparing"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, JRW_SDQ_USB_EVIDENCE_READY, "recording"},
        {JRW_SDQ_SESSION_ALL, JRW_SDQ_USB_EVIDENCE_RECORDING, "recording"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, JRW_SDQ_USB_EVIDENCE_COMPLETE, "complete"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, JRW_SDQ_USB_EVIDENCE_INCOMPLETE, "attention"},
        {JRW_SDQ_SESSION_USB_EVIDENCE, 99, "recording"},
    };
    for (const auto& c : cases) {
        // A zeroed status with only these two fields set, so the word depends on nothing else.
        S_JrwSdQualificationStatus s = {};
        s.SessionFlags = c.flags;
        s.UsbEvidenceState = c.state;
        EXPECT_STREQ(jrwSdqUsbWord(&s), c.word) << c.flags << "/" << c.state;
    }
}

TEST(QualificationDashboardRules, SummaryLineByState) {
    // A run at leaf 1, reused by two rows that differ only in session flags, which isolates the
    // USB word at the end of the line.
    Situation evidence = at(kRunning, 0, 1);
    const struct {
        Situation situation;
        uint32_t step;
        uint32_t flags;
        const char* line;
    } cases[] = {
        {at(kNotStarted), 0, 0, "No active run  |  Enter service 489 to configure qualification"},
        {at(kNotStarted, kUsbRequired), 0, 0, "No run created  |  USB evidence drive was not detected"},
        {at(kWaiting, kUsbRequired), 0, 2, "USB preflight  |  Waiting for a mounted evidence drive"},
        {with_usb(at(kWaiting, kUsbRequired)), 0, 2,
         "USB preflight  |  Validating the mounted evidence drive"},
        {evidence, 1, 0, "Step 2 of 10  |  bounded full-address read-only scrub  |  Run 311  |  USB off"},
        {evidence, 1, 2,
         "Step 2 of 10  |  bounded full-address read-only scrub  |  Run 311  |  USB recording"},
        {at(kComplete, 0, 0), 10, 0,
         "Step 10 of 10  |  CID identity and representative-sector readiness  |  Run 311  |  USB off"},
        {at(kBlocked, 8, 9), 4, 0, "Step 5 of 10  |  Qualification status  |  Run 311  |  USB off"},
    };
    for (const auto& c : cases) {
        Fixture f(c.situation);
        // Situation has no step or flags field, so they are set on the status after the Fixture is
        // built. The evidence state is fixed at RECORDING so the USB word follows only the flags:
        // flags 0 end in "USB off" and flags 2 in "USB recording". Step 4 at leaf 9 reads "Step 5
        // of 10" with the fallback name, and the USB-wait rows drop the step counter altogether.
        f.status.CurrentStep = c.step;
        f.status.SessionFlags = c.flags;
        f.status.UsbEvidenceState = JRW_SDQ_USB_EVIDENCE_RECORDING;
        // A buffer of the summary's own size constant, with its size passed so the line is written
        // within it.
        char line[JRW_SDQ_SUMMARY_CHARS];
        jrwSdqSummaryLine(&f.in, line, sizeof(line));
        EXPECT_STREQ(line, c.line);
    }
    // Without a catalog the leaf has no name.
    Fixture f(at(kRunning, 0, 3));
    f.in.Catalog = nullptr;
    char line[JRW_SDQ_SUMMARY_CHARS];
    jrwSdqSummaryLine(&f.in, line, sizeof(line));
    EXPECT_STREQ(line, "Step 1 of 10  |  Qualification status  |  Run 311  |  USB off");
}

// Active states (pausing, running, paused, waiting) keep the run going on exit and offer ABORT. A
// blocked run offers CLEAR SAVED RUN. Not started, ready, complete and the value 8 show EXIT with
// no action offered.
TEST(QualificationDashboardRules, LabelsAndTheActionButtonByState) {
    const struct {
        uint32_t state;
        const char* exit;
        const char* action;
        bool offered;
    } cases[] = {
        {kNotStarted, "EXIT", "", false},
        {kReady, "EXIT", "", false},
        {kPausing, "EXIT / KEEP RUNNING", "ABORT", true},
        {kRunning, "EXIT / KEEP RUNNING", "ABORT", true},
        {kPaused, "EXIT / KEEP RUNNING", "ABORT", true},
        {kWaiting, "EXIT / KEEP RUNNING", "ABORT", true},
        {kComplete, "EXIT", "", false},
        {kBlocked, "EXIT", "CLEAR SAVED RUN", true},
        {8, "EXIT", "", false},
    };
    for (const auto& c : cases) {
        // appJrwSdqWorkflowIsActive must be true exactly for the rows whose action is ABORT, which
        // ties the stop button to the same active-state test.
        EXPECT_EQ(appJrwSdqWorkflowIsActive(c.state), std::string(c.action) == "ABORT") << c.state;
        Fixture f(at(c.state));
        S_JrwSdqDashboardView view = {};
        jrwSdqDashboardCompose(&f.in, &view);
        EXPECT_STREQ(view.ExitLabel, c.exit) << c.state;
        EXPECT_STREQ(view.ActionLabel, c.action) << c.state;
        EXPECT_EQ(view.ActionOffered, c.offered) << c.state;
    }
}

// Progress is in thousandths and capped at 1000. For example, 1001 and 0xFFFFFFFF both show 1000,
// while 0 to 1000 pass through unchanged.
TEST(QualificationDashboardRules, ProgressIsShownUpToAThousand) {
    const struct {
        uint32_t permille;
        uint32_t shown;
    } cases[] = {{0, 0}, {1, 1}, {999, 999}, {1000, 1000}, {1001, 1000}, {0xFFFFFFFFu, 1000}};
    for (const auto& c : cases) {
        // A fresh running Fixture per case, with ProgressPermille set directly since Situation has
        // no field for it.
        Fixture f(at(kRunning));
        f.status.ProgressPermille = c.permille;
        S_JrwSdqDashboardView view = {};
        jrwSdqDashboardCompose(&f.in, &view);
        EXPECT_EQ(view.Progress, c.shown) << c.permille;
    }
}

} // namespace
