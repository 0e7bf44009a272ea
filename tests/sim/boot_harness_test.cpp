// The boot harness: boots start from a reset state, non-volatile files survive, no-init RAM
// survives warm resets only, power cuts end a boot at the chosen erase or write, and the watchdog
// brings a halted unit back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "platform/kernel/host/tx_sim.h"
#include "sim/board/board.h"
#include "sim/core/boot_harness.h"
#include "sim/core/firmware_state.h"
#include "sim/core/power.h"
#include "tests/support/temp_dir.h"
#include "tx_api.h"

namespace {

using sim::BootEnd;
using sim::BootHarness;
using sim::DataFlash;
using sim::ResetKind;

// A record committed to one of two 64-byte slots, the older one first, so that a cut at any
// moment leaves the previous record readable.
struct Record {
    std::uint32_t generation;
    std::uint32_t payload[14];
    std::uint32_t check;
};
static_assert(sizeof(Record) == DataFlash::kBlockSize);

std::uint32_t check_of(const Record& r) {
    std::uint32_t c = 0x9E3779B9u ^ r.generation;
    for (std::uint32_t w : r.payload) {
        c = (c << 5 | c >> 27) ^ w;
    }
    return c;
}

const Record* slot(int i) {
    return reinterpret_cast<const Record*>(sim::board().data_flash().memory() + i * DataFlash::kBlockSize);
}

bool valid(const Record* r) {
    return r->check == check_of(*r) && r->generation != 0xFFFFFFFFu;
}

// Generation of the newest valid record, 0 when none.
std::uint32_t newest() {
    std::uint32_t best = 0;
    for (int i = 0; i < 2; ++i) {
        if (valid(slot(i)) && slot(i)->generation > best) {
            best = slot(i)->generation;
        }
    }
    return best;
}

void commit(std::uint32_t generation) {
    Record r = {};
    r.generation = generation;
    for (std::uint32_t i = 0; i < 14; ++i) {
        r.payload[i] = generation * 1000 + i;
    }
    r.check = check_of(r);
    // Overwrite an invalid slot, else the older of the two.
    int older = 0;
    if (valid(slot(0))) {
        older = !valid(slot(1)) ? 1 : slot(0)->generation < slot(1)->generation ? 0 : 1;
    }
    const std::uint32_t address =
        DataFlash::kBaseAddress + static_cast<std::uint32_t>(older) * DataFlash::kBlockSize;
    ASSERT_EQ(DataFlash::kOk, sim::board().data_flash().erase(address, 1));
    ASSERT_EQ(DataFlash::kOk, sim::board().data_flash().write(&r, address, sizeof(r)));
}

// Starts the watchdog as the firmware does: its control register, then the first refresh.
void start_watchdog() {
    sim::board().watchdog().write_control(0x3383);
    sim::board().watchdog().write_refresh(0x00);
    sim::board().watchdog().write_refresh(0xFF);
}

class BootHarnessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::board().config().data_dir = dir.path();
        sim::power().set_plan({});
    }
    tlq::test::TempDir dir;
    BootHarness harness;
};

TEST_F(BootHarnessTest, EveryCutOfACommitLeavesTheOldOrTheNewRecord) {
    // Generation 1 is committed first; then commits of 2 and 3 are cut at each of their four
    // flash operations in turn, whole or torn, and again after all of them.
    const sim::BootResult setup = harness.boot(ResetKind::PowerOn, [] {
        sim::board().power_on(ResetKind::PowerOn);
        commit(1);
    });
    ASSERT_EQ(BootEnd::Deadline, setup.end);
    const std::string image_path = sim::board().data_path("dataflash.bin");
    const std::string pristine = dir.read(image_path);

    int cut_points = 0;
    for (std::uint64_t k = 1; k <= 5; ++k) {
        for (const bool tear : {false, true}) {
            SCOPED_TRACE("operation " + std::to_string(k) + (tear ? " torn" : ""));
            dir.write(image_path, pristine);
            sim::PowerCutPlan plan;
            plan.armed = true;
            plan.device = sim::NvDevice::DataFlash;
            plan.at_operation = k;
            plan.tear = tear;
            sim::power().set_plan(plan);
            const sim::BootResult cut = harness.boot(ResetKind::PowerOn, [] {
                sim::board().power_on(ResetKind::PowerOn);
                commit(2);
                commit(3);
            });
            sim::power().set_plan({});
            EXPECT_EQ(k <= 4 ? BootEnd::PowerCut : BootEnd::Deadline, cut.end);

            harness.boot(ResetKind::PowerOn, [] {
                sim::board().power_on(ResetKind::PowerOn);
                sim::boot_report(std::to_string(newest()));
            });
            const std::uint32_t seen = static_cast<std::uint32_t>(std::stoul(harness.report()));
            // Operations 1-2 are the commit of 2, operations 3-4 the commit of 3.
            const std::uint32_t before = k <= 2 ? 1 : k <= 4 ? 2 : 3;
            EXPECT_TRUE(seen == before || seen == before + 1) << "saw generation " << seen;
            if (!tear && (k == 1 || k == 3)) {
                EXPECT_EQ(before, seen); // cut before the erase: nothing changed
            }
            ++cut_points;
        }
    }
    EXPECT_EQ(10, cut_points);
}

TEST_F(BootHarnessTest, EachBootStartsFromResetStateAndKeepsNonVolatileFiles) {
    static int firmware_global = 0; // as a firmware global: 0 after every reset
    for (int boot = 0; boot < 3; ++boot) {
        harness.boot(ResetKind::PowerOn, [] {
            sim::board().power_on(ResetKind::PowerOn);
            std::uint8_t counter = sim::board().data_flash().memory()[100];
            counter = counter == 0xFF ? 1 : counter + 1;
            std::uint32_t word = counter;
            sim::board().data_flash().erase(DataFlash::kBaseAddress + 64, 1);
            sim::board().data_flash().write(&word, DataFlash::kBaseAddress + 100, 4);
            sim::boot_report(std::to_string(++firmware_global) + "/" + std::to_string(counter));
        });
        EXPECT_EQ("1/" + std::to_string(boot + 1), harness.report());
    }
}

// The no-init section survives a warm reset and holds unknown bytes after power-on.
__attribute__((section("tlq_noinit"))) std::uint32_t g_noinit_word;

TEST_F(BootHarnessTest, NoInitRamSurvivesWarmResetsOnly) {
    harness.set_cold_noinit_seed(7);
    auto boot_and_mark = [&](ResetKind kind) {
        harness.boot(kind, [] {
            sim::boot_report(std::to_string(g_noinit_word));
            g_noinit_word = 0xA5A5A5A5u;
            sim::end_boot(BootEnd::SoftwareReset);
        });
        return std::stoul(harness.report());
    };
    const unsigned long cold = boot_and_mark(ResetKind::PowerOn);
    EXPECT_NE(0xA5A5A5A5u, cold);
    EXPECT_EQ(0xA5A5A5A5u, boot_and_mark(ResetKind::Warm));
    EXPECT_EQ(cold, boot_and_mark(ResetKind::PowerOn)); // same seed, same unknown bytes
}

// A boot starts from a reset only when its parent never ran firmware code (or put its memory
// back) and holds no kernel run; the no-init RAM must fit in what the harness keeps.
TEST_F(BootHarnessTest, RefusesABootFromAParentThatIsNotClean) {
    auto boots = [this] {
        return harness.boot(ResetKind::PowerOn, [] { sim::boot_report(std::to_string(gPowerOnStatus)); }).end;
    };
    ASSERT_TRUE(sim::firmware_state_known());
    EXPECT_EQ(BootEnd::Deadline, boots());
    AppPowerOnStatusSet(POWER_ON_EEPROM_OK); // firmware code run in the parent
    EXPECT_FALSE(sim::firmware_state_pristine());
    EXPECT_EQ(BootEnd::Refused, boots());
    sim::reset_firmware_state();
    EXPECT_EQ(BootEnd::Deadline, boots());
    EXPECT_EQ("0", harness.report());

    tx_sim_set_deadline(sim::kMillisecond);
    tx_sim_kernel_enter([](void*) {});
    EXPECT_EQ(BootEnd::Refused, boots());
    tx_sim_reset();
    EXPECT_EQ(BootEnd::Deadline, boots());

    ASSERT_GT(sim::noinit_section_size(), 2u);
    BootHarness small{1024, sim::noinit_section_size() - 1};
    EXPECT_EQ(BootEnd::Refused, small.boot(ResetKind::PowerOn, [] {}).end);
    BootHarness exact{1024, sim::noinit_section_size()};
    EXPECT_EQ(BootEnd::Deadline, exact.boot(ResetKind::PowerOn, [] {}).end);
}

// A halted CPU stays halted until the started watchdog expires and resets the unit; the time-out
// is 16384 cycles of PCLK/8192 at 60 MHz.
TEST_F(BootHarnessTest, WatchdogResetsAHaltedUnit) {
    struct Case {
        bool start_watchdog;
        BootEnd expected;
    };
    for (const Case c : {Case{true, BootEnd::WatchdogReset}, Case{false, BootEnd::Deadline}}) {
        const sim::BootResult r = harness.boot(ResetKind::PowerOn, [c] {
            tx_sim_reset();
            sim::board().power_on(ResetKind::PowerOn);
            if (c.start_watchdog) {
                start_watchdog();
            }
            tx_sim_set_deadline(10 * sim::kSecond);
            tx_sim_kernel_enter([](void*) {
                static TX_THREAD t;
                static unsigned char stack[256];
                tx_thread_create(
                    &t, "halts", [](ULONG) { tx_sim_halt_cpu(); }, 0, stack, sizeof(stack), 5, 5, 1,
                    TX_AUTO_START);
            });
        });
        EXPECT_EQ(c.expected, r.end);
        if (c.start_watchdog) {
            EXPECT_EQ(16384ull * 8192ull * sim::kSecond / 60'000'000ull, r.virtual_time);
        }
    }
}

TEST_F(BootHarnessTest, RefreshedWatchdogNeverExpires) {
    const sim::BootResult r = harness.boot(ResetKind::PowerOn, [] {
        tx_sim_reset();
        sim::board().power_on(ResetKind::PowerOn);
        start_watchdog();
        tx_sim_set_deadline(20 * sim::kSecond);
        tx_sim_kernel_enter([](void*) {
            static TX_THREAD t;
            static unsigned char stack[256];
            tx_thread_create(
                &t, "refresher",
                [](ULONG) {
                    for (;;) {
                        tx_thread_sleep(100);
                        sim::board().watchdog().write_refresh(0x00);
                        sim::board().watchdog().write_refresh(0xFF);
                    }
                },
                0, stack, sizeof(stack), 8, 8, 1, TX_AUTO_START);
        });
    });
    EXPECT_EQ(BootEnd::Deadline, r.end);
}

TEST_F(BootHarnessTest, PowerCutAtAVirtualInstant) {
    sim::PowerCutPlan plan;
    plan.armed = true;
    plan.at_time = 1234 * sim::kMillisecond;
    sim::power().set_plan(plan);
    const sim::BootResult r = harness.boot(ResetKind::PowerOn, [] {
        tx_sim_reset();
        sim::board().power_on(ResetKind::PowerOn);
        tx_sim_set_deadline(10 * sim::kSecond);
        tx_sim_kernel_enter([](void*) {});
    });
    EXPECT_EQ(BootEnd::PowerCut, r.end);
    EXPECT_EQ(1234 * sim::kMillisecond, r.virtual_time);
}

TEST_F(BootHarnessTest, AHostFaultInABootIsReportedAsACrash) {
    const sim::BootResult r = harness.boot(ResetKind::PowerOn, [] { std::_Exit(3); });
    EXPECT_EQ(BootEnd::Crashed, r.end);
    EXPECT_EQ(3, r.exit_status);
}

// Code spinning on RAM reaches no interrupt point; virtual time still passes in the loop as on
// the board: an interrupt that sets the flag ends the loop, and a loop nothing ends is ended by
// the started watchdog, not by a hung process. In the start-up, before the scheduler and with
// interrupts disabled, the watchdog ends it too, or else the run's end time.
TEST_F(BootHarnessTest, ASpinOnRamLetsTimePass) {
    static volatile std::uint32_t g_flag;
    struct Case {
        bool in_startup;
        bool interrupt_sets_the_flag;
        bool watchdog;
        BootEnd expected;
        sim::Nanos at; // when the boot ended, or (flag set) when the loop ended
    };
    const sim::Nanos timeout = 16384ull * 8192ull * sim::kSecond / 60'000'000ull;
    const Case cases[] = {
        {false, true, true, BootEnd::Deadline, 300 * sim::kMillisecond},
        {false, false, true, BootEnd::WatchdogReset, timeout},
        {true, false, true, BootEnd::WatchdogReset, timeout},
        {true, false, false, BootEnd::Deadline, 10 * sim::kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in_startup << c.interrupt_sets_the_flag << c.watchdog);
        static Case g_case;
        g_case = c;
        const sim::BootResult r = harness.boot(ResetKind::PowerOn, [] {
            tx_sim_reset();
            sim::board().power_on(ResetKind::PowerOn);
            if (g_case.watchdog) {
                start_watchdog();
            }
            tx_sim_set_spin_detection(20'000); // 20 ms of CPU time without an interrupt point
            tx_sim_set_deadline(10 * sim::kSecond);
            tx_sim_on_deadline_in_code([] { sim::end_boot(BootEnd::Deadline); });
            tx_sim_kernel_enter([](void*) {
                if (g_case.in_startup) {
                    while (g_flag == 0) {
                    }
                }
                if (g_case.interrupt_sets_the_flag) {
                    sim::clock().schedule(
                        300 * sim::kMillisecond, 0, 1, [](void*) { g_flag = 1; }, nullptr, "sets the flag");
                }
                static TX_THREAD t;
                static unsigned char stack[4096];
                tx_thread_create(
                    &t, "spins",
                    [](ULONG) {
                        while (g_flag == 0) {
                        }
                        sim::boot_report(std::to_string(sim::clock().now()));
                        tx_sim_stop();
                    },
                    0, stack, sizeof(stack), 5, 5, 1, TX_AUTO_START);
            });
        });
        EXPECT_EQ(c.expected, r.end);
        if (c.interrupt_sets_the_flag) {
            EXPECT_EQ(std::to_string(c.at), harness.report());
        } else {
            EXPECT_EQ(c.at, r.virtual_time);
        }
    }
}

} // namespace
