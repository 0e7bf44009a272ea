// The firmware's code-flash routines against the simulated flash controller: erase before
// program, the results of each fault (program/erase mode not entered, lock bits, erase and program
// errors, a command that never ends), and program/erase mode left on every way out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "sim/board/board.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/code_flash.h"
#include "tests/support/temp_dir.h"
#include "usb/CodeFlashUpdate.h"

namespace {

using sim::CodeFlash;

class CodeFlashRoutines : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::clock().reset();
        ASSERT_TRUE(flash().attach(dir.file("code-flash.bin")));
        flash().power_on();
        flash().faults() = {};
        for (int b = 0; b < static_cast<int>(CodeFlash::kBlockCount); ++b) {
            flash().set_locked(b, false);
        }
        data.resize(CodeFlash::kLargeBlockSize);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
    }
    static CodeFlash& flash() { return sim::board().code_flash(); }
    static bool blank(std::uint32_t address, std::uint32_t size) {
        for (std::uint32_t i = 0; i < size; ++i) {
            if (flash().image()[address + i] != 0xFF) {
                return false;
            }
        }
        return true;
    }

    tlq::test::TempDir dir;
    std::vector<std::uint8_t> data;
};

TEST_F(CodeFlashRoutines, EraseThenProgramBothBlockSizes) {
    for (const std::uint32_t address : {0x2000u, 0x10000u + 5 * CodeFlash::kLargeBlockSize}) {
        const std::uint32_t size = CodeFlash::block_size(CodeFlash::block_of(address));
        ASSERT_FALSE(blank(address, size)); // the factory image
        EXPECT_EQ(JRW_CODE_FLASH_OK, JrwCodeFlashEraseOneBlock(address));
        EXPECT_TRUE(blank(address, size));
        EXPECT_EQ(JRW_CODE_FLASH_OK, JrwCodeFlashWriteOneBlock(data.data(), address, size));
        EXPECT_EQ(0, std::memcmp(flash().image() + address, data.data(), size));
        EXPECT_EQ(0u, flash().read_fentryr()); // read mode again
        EXPECT_NE(nullptr, flash().view());
    }
    EXPECT_EQ(0u, flash().stats().program_without_erase);
    EXPECT_EQ(0u, flash().stats().illegal_commands);
}

// Each fault and the routine's result; the controller is back in read mode afterwards (except
// when it never entered program/erase mode) and takes commands again.
TEST_F(CodeFlashRoutines, FaultsAndTheirResults) {
    constexpr std::uint32_t kBlock = 0x10000u + 3 * CodeFlash::kLargeBlockSize;
    const int block = CodeFlash::block_of(kBlock);
    struct Case {
        const char* name;
        std::function<void()> arm;
        bool erase; // else program
        std::uint32_t result;
    };
    const Case cases[] = {
        {"program without erase", [] {}, false, JRW_ERR_ERASE_FAILED},
        {"program/erase mode not entered", [] { flash().faults().pe_entry_fails = true; }, true,
         JRW_ERR_PE_ENTRY},
        {"erase of a locked block", [block] { flash().set_locked(block, true); }, true, JRW_ERR_CMD_LOCKED},
        {"program of a locked block", [block] { flash().set_locked(block, true); }, false,
         JRW_ERR_ERASE_FAILED},
        {"erase error", [block] { flash().faults().erase_fails_block = block; }, true, JRW_ERR_ERASE_FAILED},
        {"erase that never ends", [block] { flash().faults().never_ready_block = block; }, true,
         JRW_ERR_TIMEOUT},
        {"program in an erased block that never ends",
         [block] {
             ASSERT_EQ(JRW_CODE_FLASH_OK, JrwCodeFlashEraseOneBlock(kBlock));
             flash().faults().never_ready_block = block;
         },
         false, JRW_ERR_TIMEOUT},
        // The first unit programs; the second one was written before and is refused.
        {"program error after the first unit",
         [this] {
             ASSERT_EQ(JRW_CODE_FLASH_OK, JrwCodeFlashEraseOneBlock(kBlock));
             ASSERT_EQ(JRW_CODE_FLASH_OK, JrwCodeFlashWriteOneBlock(data.data(), kBlock + 256, 256));
         },
         false, JRW_ERR_WRITE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arm();
        const std::uint32_t result =
            c.erase ? JrwCodeFlashEraseOneBlock(kBlock)
                    : JrwCodeFlashWriteOneBlock(data.data(), kBlock, CodeFlash::kLargeBlockSize);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(0u, flash().read_fentryr());
        EXPECT_EQ(0u, flash().read_fastat()); // no command lock left behind
        flash().faults() = {};
        flash().set_locked(block, false);
        EXPECT_EQ(JRW_CODE_FLASH_OK, JrwCodeFlashEraseOneBlock(kBlock));
        EXPECT_TRUE(blank(kBlock, CodeFlash::kLargeBlockSize));
    }
}

TEST_F(CodeFlashRoutines, RefusedKeyTouchesNothing) {
    const std::vector<std::uint8_t> before(flash().image(), flash().image() + CodeFlash::kSize);
    finalUpdateCode(TLQ_UPDATE_VALIDATION_KEY + 1u);
    EXPECT_EQ(0u, flash().stats().pe_entries);
    EXPECT_EQ(0, std::memcmp(before.data(), flash().image(), CodeFlash::kSize));
}

} // namespace
