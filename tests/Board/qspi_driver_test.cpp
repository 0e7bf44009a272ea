// The QSPI NOR driver against the chip and controller models: identification and quad enable of
// each chip, erase and program through direct commands, reads through the memory window, XIP.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Board/Jrw_Qspi.h"
#include "bsp_memory_windows.h"
#include "sim/board/board.h"
#include "sim/core/firmware_state.h"
#include "sim/core/power.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::QspiNor;

class QspiDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        sim::power().set_plan({});
        sim::board().config().data_dir = dir.path();
        power_on(QspiNor::Chip::Issi);
    }
    void power_on(QspiNor::Chip chip, sim::ResetKind kind = sim::ResetKind::PowerOn) {
        sim::board().config().qspi_chip = chip;
        ASSERT_TRUE(sim::board().power_on(kind));
    }
    static QspiNor& nor() { return sim::board().qspi_nor(); }
    static const std::uint8_t* window(std::uint32_t address) { return tlq_qspi_window(address); }
    // Starts the driver and lets a first quad-enable write finish.
    static void init() {
        JrwQspiInit();
        sim::clock().advance_to(sim::clock().now() + 200 * sim::kMillisecond);
    }
    static void wait_ready() {
        bool busy = true;
        while (busy) {
            JrwQspiGetStatus(&busy);
        }
    }
    tlq::test::TempDir dir;
};

TEST_F(QspiDriverTest, IdentifiesEachChipAndSetsItsQuadBitOnce) {
    struct Case {
        QspiNor::Chip chip;
        std::uint8_t id[3];
        std::uint32_t type;
        std::uint64_t status_writes;
    };
    const Case cases[] = {
        {QspiNor::Chip::Issi, {0x9D, 0x60, 0x18}, MEM_CHIP_ISSI_IS25LP128, 1},
        {QspiNor::Chip::Cypress, {0x01, 0x20, 0x18}, MEM_CHIP_CYPRESS_S25FL127, 1},
        {QspiNor::Chip::Other, {0xEF, 0x40, 0x18}, MEM_CHIP_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        tlq::test::TempDir unit; // a unit of its own
        sim::board().config().data_dir = unit.path();
        for (int boot = 0; boot < 2; ++boot) {
            power_on(c.chip);
            nor().timing().status_write = 0;
            JrwQspiInit();
            EXPECT_EQ(c.id[0], mManufacturerId);
            EXPECT_EQ(c.id[1], mMemoryType);
            EXPECT_EQ(c.id[2], mMemoryCapacity);
            EXPECT_EQ(c.type, mNorFlashChipType);
            // The quad bit is written on the first start only: it is non-volatile.
            EXPECT_EQ(boot == 0 ? c.status_writes : 0u, nor().stats().status_writes);
            EXPECT_EQ(c.type != MEM_CHIP_UNKNOWN, nor().quad_enabled());
            EXPECT_FALSE(sim::board().qspi().direct_mode());
            EXPECT_FALSE(sim::board().qspi().module_stopped());
            EXPECT_TRUE(JrwQspiIsMemoryWindowReadable());
        }
    }
}

TEST_F(QspiDriverTest, AStatusWriteLongerThanTheDriversPollsDoesNotHoldUpTheStart) {
    power_on(QspiNor::Chip::Cypress); // 140 ms to write its registers
    const sim::Nanos before = sim::clock().now();
    JrwQspiInit();
    EXPECT_LT(sim::clock().now() - before, 1 * sim::kMillisecond);
    EXPECT_TRUE(nor().busy()); // the write goes on after the driver left command mode
    EXPECT_TRUE(nor().quad_enabled());
}

class EachChip : public QspiDriverTest, public ::testing::WithParamInterface<QspiNor::Chip> {};

TEST_P(EachChip, ErasesProgramsAndReadsBackThroughTheWindow) {
    power_on(GetParam());
    init();
    const std::uint32_t sector = 0x60480000u;
    EXPECT_EQ(0u, JrwQspiOpen());
    EXPECT_FALSE(JrwQspiIsMemoryWindowReadable());
    std::uint8_t page[256];
    for (int i = 0; i < 256; ++i) {
        page[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    }
    std::memset(nor().array() + 0x480000, 0x00, 0x10001); // old contents, into the next sector
    EXPECT_EQ(0u, JrwQspiSectorErase(sector));            // only bits 23..0 are sent
    bool busy = false;
    JrwQspiGetStatus(&busy);
    EXPECT_TRUE(busy);
    wait_ready();
    EXPECT_EQ(1u, nor().stats().erases);
    EXPECT_EQ(0u, JrwQspiPageProgram(sector, page, 256));
    wait_ready();
    const std::uint64_t commands = nor().stats().commands;
    EXPECT_EQ(JRW_QSPI_ERR_TOO_MANY_BYTES, JrwQspiPageProgram(sector + 256, page, 257));
    EXPECT_EQ(commands, nor().stats().commands); // nothing was sent
    EXPECT_EQ(1u, JrwQspiClose());
    EXPECT_TRUE(JrwQspiIsMemoryWindowReadable());

    EXPECT_EQ(0, std::memcmp(window(sector), page, 256));
    EXPECT_EQ(0xFF, window(sector + 256)[0]);
    EXPECT_EQ(0xFF, window(sector + 0xFFFF)[0]);
    EXPECT_EQ(0x00, window(sector + 0x10000)[0]); // the next sector was not erased
    EXPECT_EQ(1u, nor().stats().programs);
    EXPECT_FALSE(nor().write_enabled()); // write disable after each operation
}

INSTANTIATE_TEST_SUITE_P(Chips, EachChip, ::testing::Values(QspiNor::Chip::Issi, QspiNor::Chip::Cypress),
                         [](const auto& info) {
                             return info.param == QspiNor::Chip::Issi ? std::string("Issi")
                                                                      : std::string("Cypress");
                         });

TEST_F(QspiDriverTest, ProgrammingClearsBitsOnlyAndWrapsInsideThePage) {
    init();
    JrwQspiOpen();
    JrwQspiSectorErase(0x000000);
    wait_ready();
    std::uint8_t a[256];
    std::memset(a, 0xF0, sizeof(a));
    JrwQspiPageProgram(0x000000, a, 256);
    wait_ready();
    std::uint8_t b[256];
    std::memset(b, 0x3C, sizeof(b));
    b[0] = 0x11;
    b[255] = 0x22;
    JrwQspiPageProgram(0x000080, b, 256); // starts mid-page: the second half wraps to the start
    wait_ready();
    JrwQspiClose();
    const std::uint8_t* w = window(JRW_QSPI_DEVICE_PHYSICAL_ADDRESS);
    EXPECT_EQ(0xF0 & 0x11, w[0x80]);
    EXPECT_EQ(0xF0 & 0x3C, w[0x81]);
    EXPECT_EQ(0xF0 & 0x22, w[0x7F]); // last byte landed just before the start address
    EXPECT_EQ(0xFF, w[0x100]);       // nothing spilled into the next page
}

TEST_F(QspiDriverTest, CloseEntersXipAndOpenLeavesIt) {
    JrwQspiInit();
    JrwQspiClose();
    EXPECT_TRUE(nor().continuous_read());
    EXPECT_TRUE(sim::board().qspi().xip_enabled());
    JrwQspiOpen();
    EXPECT_FALSE(nor().continuous_read());
    EXPECT_FALSE(sim::board().qspi().xip_enabled());
    EXPECT_EQ(0u, nor().stats().ignored_continuous);
}

// The chip is not reset with the controller: after a warm reset it is still in continuous-read
// mode, and only the 0xFF command the start sends first lets it take commands again.
TEST_F(QspiDriverTest, StartAfterAWarmResetLeavesTheChipsContinuousReadMode) {
    JrwQspiInit();
    JrwQspiClose();
    ASSERT_TRUE(nor().continuous_read());
    power_on(QspiNor::Chip::Issi, sim::ResetKind::Warm);
    ASSERT_TRUE(nor().continuous_read());
    JrwQspiInit();
    EXPECT_EQ(MEM_CHIP_ISSI_IS25LP128, mNorFlashChipType);
    EXPECT_FALSE(nor().continuous_read());
}

// An XIP status bit that never follows ends each switch after 4095 polls.
TEST_F(QspiDriverTest, XipSwitchesGiveUpAfterTheirPolls) {
    JrwQspiInit();
    for (const int stuck : {0, 1}) {
        sim::board().qspi().set_xip_status_stuck(stuck);
        const std::uint64_t reads = sim::board().qspi().xip_status_reads();
        if (stuck == 0) {
            EXPECT_EQ(1u, JrwQspiClose()); // enter: the status never sets
        } else {
            EXPECT_EQ(0u, JrwQspiOpen()); // leave: the status never clears
        }
        // Read-modify-writes of the register come on top of the polls.
        EXPECT_GE(sim::board().qspi().xip_status_reads() - reads, 4095u);
        EXPECT_LE(sim::board().qspi().xip_status_reads() - reads, 4095u + 3u);
    }
}

TEST_F(QspiDriverTest, WindowReadsFaultInCommandMode) {
    JrwQspiInit();
    JrwQspiOpen();
    EXPECT_DEATH(
        {
            volatile std::uint8_t v = *window(0x60480000u);
            (void)v;
        },
        "");
    sim::board().qspi().set_direct_mode_window(sim::QspiController::DirectModeWindow::Zeros);
    JrwQspiClose();
    JrwQspiOpen();
    EXPECT_EQ(0x00, *window(0x60480000u));
    JrwQspiClose();
    EXPECT_EQ(0xFF, *window(0x60480000u));
}

// A re-map of the window that fails would leave it readable where the firmware's read must fault:
// the simulator stops and says why, at each mode switch that re-maps it.
TEST_F(QspiDriverTest, AWindowThatCannotBeRemappedStopsTheSimulator) {
    const auto refused = [](void*, std::size_t, int, int, int) -> void* {
        errno = ENOMEM;
        return MAP_FAILED;
    };
    JrwQspiInit();
    EXPECT_DEATH(
        {
            sim::board().qspi().set_window_map(refused);
            JrwQspiOpen();
        },
        "tlq-sim: the QSPI memory window could not be mapped inaccessible for direct-communication mode "
        "\\(Cannot allocate memory\\); the simulation stops");
    sim::board().qspi().set_direct_mode_window(sim::QspiController::DirectModeWindow::Zeros);
    EXPECT_DEATH(
        {
            sim::board().qspi().set_window_map(refused);
            JrwQspiOpen();
        },
        "could not be mapped to zeros for direct-communication mode");
    JrwQspiOpen();
    EXPECT_DEATH(
        {
            sim::board().qspi().set_window_map(refused);
            JrwQspiClose();
        },
        "could not be mapped readable for ROM access mode");
    JrwQspiClose();
    EXPECT_EQ(0xFF, *window(0x60480000u));
}

TEST_F(QspiDriverTest, APowerCutTearsAnEraseAndKeepsTheRest) {
    init();
    std::memset(nor().array() + 0x10000, 0x00, 0x10000);
    sim::PowerCutPlan plan;
    plan.armed = true;
    plan.device = sim::NvDevice::QspiNor;
    plan.count_writes = false;
    plan.at_operation = 1;
    plan.tear = true;
    sim::power().set_plan(plan);
    sim::reset_firmware_state(); // the driver ran here to set the chip up; the boot starts at reset
    sim::BootHarness harness;
    const sim::BootResult r = harness.boot(sim::ResetKind::PowerOn, [] {
        sim::board().power_on(sim::ResetKind::PowerOn);
        JrwQspiInit();
        JrwQspiOpen();
        JrwQspiSectorErase(0x010000);
    });
    EXPECT_EQ(sim::BootEnd::PowerCut, r.end);
    EXPECT_EQ(0xFF, nor().array()[0x10000]);
    EXPECT_EQ(0x00, nor().array()[0x1FFFF]);
}

} // namespace
