// The refused code and the lockout as an operator meets them, from taps of a finger on the
// simulated touch panel, with a picture of the display at every step: an operator screen asks for
// the operator code, a wrong code is refused, five wrong codes in a row lock code entry for a
// minute, and after the minute the right code opens the screen. With TLQ_SCREENS_UPDATE=1 the
// pictures are written to docs/images/flows/, otherwise to the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "picture_files.h"
#include "sim/board/board.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

using hmi_test::note;
using hmi_test::note_text;
using hmi_test::on_gui;
using hmi_test::reported_text;
using hmi_test::shown_name;
using sim::kMillisecond;
using sim::kSecond;
using tlq::test::reported;

// The operator's plan: taps on the panel at their times, and what the script does at its times
// (opening the screen that asks for the code, taking pictures, noting what is shown).
class Flow {
  public:
    sim::Nanos now = 6 * kSecond;

    void tap(int x, int y) {
        sim::board().touch().script().press(now, x, y);
        now += 400 * kMillisecond;
    }
    void type(const std::string& digits) {
        static const int kCentres[10][2] = {{319, 341}, {320, 283}, {399, 283}, {479, 283}, {320, 224},
                                            {399, 225}, {478, 224}, {319, 166}, {399, 166}, {478, 166}};
        for (char d : digits) {
            tap(kCentres[d - '0'][0], kCentres[d - '0'][1]);
        }
    }
    void enter() { tap(759, 439); }
    void back() { tap(39, 439); }
    void script(std::function<void()> action) {
        steps_.push_back({now, std::move(action)});
        now += 400 * kMillisecond;
    }
    void wait(sim::Nanos t) { now += t; }
    // A picture of the display and a note of the screen shown, once the panel shows the last step.
    void picture(const std::string& name) {
        script([name] {
            std::string error;
            if (!sim::board().lcd().save_png(hmi_test::picture_path("flows", name), &error)) {
                note_text("save_error", error);
            }
            note_text(name, shown_name());
        });
    }
    void openOperatorScreen() {
        script([] {
            on_gui([] {
                newDataEntryScreen_Float(OPERATOR_ACCESS, GX_STRING_ID_T_CHANGE_SETPOINT,
                                         gx_widget_of(&MainScreen), appMain, gRamConfig.MainTemp_SetPoint,
                                         0.0f, 70.1f, 37.4f, GX_PIXELMAP_ID_T_BT_CANCEL, appMain,
                                         GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_TEMPERATURESETP, "", 0,
                                         "", 0, "", GX_STRING_ID_U_DEGC, "", nullptr);
            });
        });
    }
    // The script thread's body: each step at its time.
    std::function<void()> body() {
        return [steps = steps_] {
            hmi_test::wait_for_home();
            on_gui([] { gRamConfig.Ui_AccessCodes.Operator = 1234; });
            for (const auto& s : steps) {
                const unsigned at = static_cast<unsigned>(s.first / kMillisecond);
                if (at > hmi_test::now_ms()) {
                    hmi_test::wait_ms(at - hmi_test::now_ms());
                }
                s.second();
            }
        };
    }

  private:
    std::vector<std::pair<sim::Nanos, std::function<void()>>> steps_;
};

void noteMessage(const std::string& key) {
    on_gui([key] {
        const GX_RESOURCE_ID id = MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id;
        note_text(key, id != 0
                           ? std::to_string(id)
                           : std::string(MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text));
    });
}

TEST(AccessFlow, AWrongCodeIsRefusedAndFiveInARowLockCodeEntryForAMinute) {
    Flow f;
    f.openOperatorScreen();
    f.picture("access-01-code-prompt");
    f.type("1111");
    f.picture("access-02-wrong-code-typed");
    f.enter();
    f.picture("access-03-code-refused");
    f.script([] { noteMessage("refused_message"); });
    f.back();
    f.picture("access-04-back-home");
    for (int round = 2; round <= 4; ++round) {
        f.openOperatorScreen();
        f.type(std::to_string(round * 1111));
        f.enter();
        f.back();
    }
    f.openOperatorScreen();
    f.type("5555");
    f.picture("access-05-fifth-wrong-code-typed");
    f.enter();
    f.picture("access-06-code-entry-locked");
    f.script([] {
        noteMessage("locked_message");
        note("locked_ticks", accessLockoutRemaining(&mAccessLockout, static_cast<uint32_t>(tx_time_get())));
    });
    f.back();
    f.wait(20 * kSecond);
    f.openOperatorScreen();
    f.picture("access-07-still-locked");
    f.back();
    f.wait(45 * kSecond); // the minute is over
    f.openOperatorScreen();
    f.picture("access-08-code-prompt-after-the-lock");
    f.type("1234");
    f.picture("access-09-right-code-typed");
    f.enter();
    f.picture("access-10-screen-opened");
    f.script([] { note("entered_operator", S_AccessCodeEntrd.Operator); });

    const sim::Nanos end = f.now + 2 * kSecond;
    const std::string r = hmi_test::boot(end, f.body());
    EXPECT_EQ(reported_text(r, "save_error"), "(missing)") << r;
    EXPECT_EQ(reported_text(r, "access-01-code-prompt"), "TenKeyScreen");
    EXPECT_EQ(reported_text(r, "access-03-code-refused"), "MsgNavScreen");
    EXPECT_EQ(reported_text(r, "refused_message"), std::to_string(GX_STRING_ID_T_INVALID_PSSCDE));
    EXPECT_EQ(reported_text(r, "access-04-back-home"), "MainScreen");
    EXPECT_EQ(reported_text(r, "access-05-fifth-wrong-code-typed"), "TenKeyScreen");
    EXPECT_EQ(reported_text(r, "access-06-code-entry-locked"), "MsgNavScreen");
    EXPECT_EQ(reported_text(r, "locked_message"),
              "\rToo many wrong codes.\r\rCode entry is locked.\rTry again in 1 min.");
    EXPECT_GT(reported(r, "locked_ticks"), 55 * TX_TIMER_TICKS_PER_SECOND);
    EXPECT_EQ(reported_text(r, "access-07-still-locked"), "MsgNavScreen") << "no prompt while locked";
    EXPECT_EQ(reported_text(r, "access-08-code-prompt-after-the-lock"), "TenKeyScreen");
    EXPECT_EQ(reported_text(r, "access-10-screen-opened"), "DataEntryScreen");
    EXPECT_EQ(reported(r, "entered_operator"), 1234);
}

} // namespace
