// The wrong-code lockout across power cycles, on the whole firmware booted again on the same unit
// (its NV RAM, data flash and card kept), codes typed with a finger on the panel: a lock reached
// before the unit is switched off still runs after it is switched on again, for the rest of its
// time (the time it was off does not count), and a wrong code is counted even when the unit is
// switched off right after it was refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/AppVariables.h"
#include "hmi_scenario.h"
#include "sim/board/board.h"
#include "sim/core/power.h"
#include "supervision/NvRam.h"
#include "ui/access/AccessLockoutKeeper.h"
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
using hmi_test::wait_ms;
using sim::kMillisecond;
using sim::kSecond;
using tlq::test::reported;

// ----- in the boot -----

// A tap of a finger (200 ms on the glass), then time for the screens to follow.
void tap(int x, int y) {
    sim::board().touch().script().press(sim::board().world_time() + 20 * kMillisecond, x, y,
                                        200 * kMillisecond);
    wait_ms(600);
}

void type(const std::string& digits) {
    static const int kCentres[10][2] = {{319, 341}, {320, 283}, {399, 283}, {479, 283}, {320, 224},
                                        {399, 225}, {478, 224}, {319, 166}, {399, 166}, {478, 166}};
    for (char d : digits) {
        tap(kCentres[d - '0'][0], kCentres[d - '0'][1]);
    }
}

void enter() {
    tap(759, 439);
}

void back() {
    tap(39, 439);
}

// A screen that needs the factory code (default 8047; the daily code never opens it).
void openFactoryScreen() {
    on_gui([] {
        newDataEntryScreen_Float(FACTORY_ACCESS, GX_STRING_ID_T_CHANGE_SETPOINT, gx_widget_of(&MainScreen),
                                 appMain, 37.0f, 0.0f, 70.1f, 37.4f, GX_PIXELMAP_ID_T_BT_CANCEL, appMain,
                                 GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_TEMPERATURESETP, "", 0, "", 0, "",
                                 GX_STRING_ID_U_DEGC, "", nullptr);
    });
    wait_ms(300);
}

std::string messageShown() {
    std::string out;
    on_gui([&out] {
        const GX_RESOURCE_ID id = MsgNavScreen.MsgNavScreen_ContentByGXID.gx_multi_line_text_view_text_id;
        out = id != 0 ? std::to_string(id)
                      : std::string(MsgNavScreen.MsgNavScreen_ContentText.gx_multi_line_text_view_text);
    });
    return out;
}

// Seconds the lock still lasts, as the gate sees it.
long long lockSecondsLeft() {
    long long left = 0;
    on_gui([&left] {
        const S_AccessLockout kept = AccessLockoutKept();
        left =
            accessLockoutRemainingAt(&kept, static_cast<uint32_t>(tx_time_get())) / TX_TIMER_TICKS_PER_SECOND;
    });
    return left;
}

// A wrong code at the factory prompt, and back home from its refusal.
void wrongCode(const std::string& key) {
    openFactoryScreen();
    type("1111");
    enter();
    note_text(key, std::string(shown_name()) + "|" + messageShown());
    back();
}

// ----- in the test -----

constexpr const char* kLocked =
    "MsgNavScreen|\rToo many wrong codes.\r\rCode entry is locked.\rTry again in 1 min.";
constexpr const char* kRefused = "MsgNavScreen|375";

// One unit, booted again and again: its non-volatile memories stay in its data folder.
class AccessLockoutAcrossPowerCycles : public ::testing::Test {
  protected:
    void SetUp() override { newUnit(); }
    // A unit as delivered, with its SD card commissioned.
    void newUnit() {
        unit = std::make_unique<tlq::test::TempDir>();
        sim::board().config().data_dir = unit->path();
        std::string error;
        const std::string image = unit->file("sd-card.img");
        ASSERT_TRUE(
            sim::create_sd_image(image, sim::kSdMinStoreSectors, tlq::test::sd_card_properties(1), error));
        ASSERT_TRUE(tlq::test::commission_sd_image(image, sim::kSdMinStoreSectors));
        sim::board().config().sd_card_image = image;
    }
    void TearDown() override {
        sim::board().config().sd_card_image.clear();
        sim::board().config().world_time_at_power_on = 0;
    }
    // Powers the unit on at world time `world` and switches it off after `run_for`.
    std::string boot(sim::Nanos world, sim::Nanos run_for, std::function<void()> script) {
        sim::board().config().world_time_at_power_on = world;
        tlq::test::FirmwareScenario s;
        s.run_for = run_for;
        s.extra_thread = std::move(script);
        s.extra_priority = 2;
        sim::BootHarness harness;
        const sim::BootResult r = tlq::test::boot_firmware(harness, sim::ResetKind::PowerOn, s);
        std::string report = harness.report();
        if (r.end != sim::BootEnd::Deadline) {
            report += "\nboot-end=" + std::string(sim::boot_end_name(r.end));
        }
        return report;
    }

    std::unique_ptr<tlq::test::TempDir> unit;
};

// Five wrong codes lock code entry for a minute; the unit is switched off 20 s into the lock and
// on again an hour later: the lock goes on for the 40 s it had left (give or take the second the
// NV RAM is written in), then the right code opens the screen.
TEST_F(AccessLockoutAcrossPowerCycles, ALockRunsOnForTheRestOfItsTimeAfterAPowerCycle) {
    std::string r = boot(0, 120 * kSecond, [] {
        hmi_test::wait_for_home();
        for (int i = 1; i <= 4; ++i) {
            wrongCode("refused_" + std::to_string(i));
        }
        openFactoryScreen();
        type("2222");
        enter();
        note_text("fifth", std::string(shown_name()) + "|" + messageShown());
        note("left_at_lock", lockSecondsLeft());
        back();
        wait_ms(20000);
        note("left_at_power_off", lockSecondsLeft());
        sim::power().power_cut_now();
    });
    EXPECT_NE(r.find("boot-end=power cut"), std::string::npos) << r;
    ASSERT_EQ(reported_text(r, "refused_4"), kRefused) << r;
    ASSERT_EQ(reported_text(r, "fifth"), kLocked) << r;
    EXPECT_EQ(reported(r, "left_at_lock"), 59);
    EXPECT_EQ(reported(r, "left_at_power_off"), 38);

    r = boot(3600 * kSecond, 90 * kSecond, [] {
        hmi_test::wait_for_home();
        note("home_at_ms", hmi_test::now_ms());
        note("left_at_home", lockSecondsLeft());
        openFactoryScreen();
        note_text("after_power_on", std::string(shown_name()) + "|" + messageShown());
        back();
        wait_ms(30000 - hmi_test::now_ms()); // 30 s after power-on: 10 s of the lock left
        openFactoryScreen();
        note_text("at_30s", std::string(shown_name()) + "|" + messageShown());
        back();
        wait_ms(45000 - hmi_test::now_ms()); // the lock has run out
        openFactoryScreen();
        note_text("at_45s", shown_name());
        type("8047");
        enter();
        note_text("right_code", shown_name());
    });
    EXPECT_EQ(reported_text(r, "after_power_on"), kLocked) << r;
    // Powered on with 39 to 40 s of the lock left; the home screen comes about 5 s later.
    const long long left_at_power_on = reported(r, "left_at_home") + reported(r, "home_at_ms") / 1000;
    EXPECT_GE(left_at_power_on, 38);
    EXPECT_LE(left_at_power_on, 41);
    EXPECT_EQ(reported_text(r, "at_30s"), kLocked);
    EXPECT_EQ(reported_text(r, "at_45s"), "TenKeyScreen");
    EXPECT_EQ(reported_text(r, "right_code"), "DataEntryScreen");
}

// A wrong code refused, and the unit switched off at once, before the next second's NV RAM write:
// the try was counted (and written) when its prompt opened, so four more wrong codes after the
// power cycle lock code entry, as five in a row would without it. The enter key is tapped just
// after an NV RAM write has started, and the power goes 700 ms after that write's start.
TEST_F(AccessLockoutAcrossPowerCycles, AWrongCodeStillCountsWhenTheUnitIsSwitchedOffRightAfterIt) {
    std::string r = boot(0, 60 * kSecond, [] {
        hmi_test::wait_for_home();
        openFactoryScreen();
        type("1111");
        const uint32_t sequence = gNvRam.AccessLockout.Sequence;
        while (gNvRam.AccessLockout.Sequence == sequence) {
            tx_thread_sleep(1);
        }
        const unsigned written_at = hmi_test::now_ms();
        sim::board().touch().script().press(sim::board().world_time() + 20 * kMillisecond, 759, 439,
                                            200 * kMillisecond);
        wait_ms(400);
        note_text("refused", std::string(shown_name()) + "|" + messageShown());
        wait_ms(written_at + 700 - hmi_test::now_ms());
        note("off_after_write_ms", hmi_test::now_ms() - written_at);
        sim::power().power_cut_now();
    });
    ASSERT_EQ(reported_text(r, "refused"), kRefused) << r;
    ASSERT_LT(reported(r, "off_after_write_ms"), 1000) << "the next write is due a second after the last";

    r = boot(600 * kSecond, 60 * kSecond, [] {
        hmi_test::wait_for_home();
        for (int i = 2; i <= 4; ++i) {
            wrongCode("refused_" + std::to_string(i));
        }
        openFactoryScreen();
        type("3333");
        enter();
        note_text("fifth", std::string(shown_name()) + "|" + messageShown());
    });
    EXPECT_EQ(reported_text(r, "refused_4"), kRefused) << r;
    EXPECT_EQ(reported_text(r, "fifth"), kLocked) << r;
}

// A prompt left without an entry (cancel) gives its try back, in the count the NV RAM keeps too:
// three wrong codes and two prompts cancelled, the unit switched off and on again, and one more
// wrong code makes four refusals in a row, not six; the fifth locks.
TEST_F(AccessLockoutAcrossPowerCycles, APromptCancelledGivesItsTryBack) {
    std::string r = boot(0, 60 * kSecond, [] {
        hmi_test::wait_for_home();
        for (int i = 1; i <= 3; ++i) {
            wrongCode("refused_" + std::to_string(i));
        }
        for (int i = 1; i <= 2; ++i) {
            openFactoryScreen();
            type("4");
            back(); // cancel
            note_text("cancelled_" + std::to_string(i), shown_name());
        }
        wait_ms(2000); // the count written into both NV RAM blocks
        sim::power().power_cut_now();
    });
    EXPECT_EQ(reported_text(r, "refused_3"), kRefused) << r;
    EXPECT_EQ(reported_text(r, "cancelled_2"), "MainScreen") << r;

    r = boot(600 * kSecond, 60 * kSecond, [] {
        hmi_test::wait_for_home();
        wrongCode("refused_4");
        wrongCode("refused_5");
    });
    EXPECT_EQ(reported_text(r, "refused_4"), kRefused) << r;
    EXPECT_EQ(reported_text(r, "refused_5"), kLocked) << r;
}

} // namespace
