// Media put into and pulled from the board's slots on a plan in the world's time: the SD card in
// its slot at each power-on and changed during a boot, as a person does it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/board/board.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/plug_plan.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kSecond;
using sim::Nanos;

// Runs the clock's events up to `t`.
void run_until(Nanos t) {
    while (sim::clock().next_due() <= t) {
        sim::clock().advance_to(sim::clock().next_due());
        for (int id = sim::clock().take_pending_hardware(); id >= 0;
             id = sim::clock().take_pending_hardware()) {
            sim::clock().fire(id);
        }
    }
    sim::clock().advance_to(t);
}

struct Applied {
    std::vector<std::pair<Nanos, std::string>> seen;
};

void note(void* applied, const sim::PlugAction& a) {
    static_cast<Applied*>(applied)->seen.push_back({sim::clock().now(), a.image});
}

TEST(PlugSchedule, ThePlanSaysWhatIsInAtPowerOnAndChangesItLater) {
    // Out of order on purpose: the plan is taken in time order.
    const std::vector<sim::PlugAction> plan = {
        {50 * kSecond, "c.img"}, {10 * kSecond, "a.img"}, {30 * kSecond, ""}, {20 * kSecond, "b.img"}};
    const struct {
        Nanos power_on;
        const char* in_force;                             // null: none
        std::vector<std::pair<Nanos, std::string>> later; // on the boot's clock
    } cases[] = {
        {0,
         nullptr,
         {{10 * kSecond, "a.img"}, {20 * kSecond, "b.img"}, {30 * kSecond, ""}, {50 * kSecond, "c.img"}}},
        {10 * kSecond, "a.img", {{10 * kSecond, "b.img"}, {20 * kSecond, ""}, {40 * kSecond, "c.img"}}},
        {25 * kSecond, "b.img", {{5 * kSecond, ""}, {25 * kSecond, "c.img"}}},
        {40 * kSecond, "", {{10 * kSecond, "c.img"}}},
        {60 * kSecond, "c.img", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power_on);
        sim::clock().reset();
        sim::PlugSchedule schedule;
        Applied applied;
        const sim::PlugAction* current = schedule.power_on(plan, c.power_on, note, &applied, "plug");
        if (c.in_force == nullptr) {
            EXPECT_EQ(nullptr, current);
        } else {
            ASSERT_NE(nullptr, current);
            EXPECT_EQ(c.in_force, current->image);
        }
        run_until(100 * kSecond);
        EXPECT_EQ(c.later, applied.seen);
    }
}

// The SD slot across two boots of one run: the card the plan put in during the first boot is in
// the slot at the second power-on, over the card the board starts with.
TEST(PlugSchedule, TheSdSlotFollowsThePlanWithinAndAcrossBoots) {
    tlq::test::TempDir dir;
    const std::string first = dir.file("first.img");
    const std::string second = dir.file("second.img");
    tlq::test::TempDir::write(first, std::string(8192, '\0'));
    tlq::test::TempDir::write(second, std::string(4096, '\0'));
    sim::BoardConfig& config = sim::board().config();
    config.data_dir = dir.file("data");
    config.sd_card_image = first;
    config.sd_plan = {{100 * kSecond, ""}, {160 * kSecond, second}};

    config.world_time_at_power_on = 40 * kSecond;
    sim::clock().reset();
    ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    sim::SdCard& card = sim::board().sd_card();
    EXPECT_EQ(first, card.image());
    run_until(59 * kSecond);
    EXPECT_TRUE(card.present());
    run_until(60 * kSecond);
    EXPECT_FALSE(card.present());
    run_until(120 * kSecond);
    EXPECT_EQ(second, card.image());
    EXPECT_EQ(8u, card.sector_count());

    sim::board().sd_card().remove(); // what a new process of the next boot starts from
    config.world_time_at_power_on = 200 * kSecond;
    sim::clock().reset();
    ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    EXPECT_EQ(second, card.image());

    sim::board().sd_card().remove();
    config.world_time_at_power_on = 130 * kSecond; // between the pull and the new card
    sim::clock().reset();
    ASSERT_TRUE(sim::board().power_on(sim::ResetKind::PowerOn));
    EXPECT_FALSE(card.present());
}

} // namespace
