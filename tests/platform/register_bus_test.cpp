// Register blocks on the host: accesses reach the device model and cost virtual time.
#include <gtest/gtest.h>

#include "bsp_api.h"
#include "platform/hal/host/register_bus.h"
#include "sim/core/virtual_clock.h"

namespace {

struct DemoBlock {
    tlq_reg32_t control;
    tlq_reg16_t status;
    tlq_reg8_t data;
    tlq_reg8_t spare;
};
static_assert(sizeof(DemoBlock) == 8 && offsetof(DemoBlock, status) == 4 && offsetof(DemoBlock, data) == 6);

// A model whose status register reads "busy" for the first three polls after a start command.
struct DemoModel : tlq::hal::RegisterHandler {
    int busy_polls = 0;
    std::uint32_t last_offset = 99;
    std::uint32_t read(std::uint32_t offset, unsigned, std::uint32_t stored) override {
        if (offset == 4) {
            return busy_polls > 0 ? (--busy_polls, 1u) : 0u;
        }
        return stored;
    }
    std::uint32_t write(std::uint32_t offset, unsigned, std::uint32_t value) override {
        last_offset = offset;
        if (offset == 0 && (value & 1u) != 0) {
            busy_polls = 3;
        }
        return offset == 0 ? value & ~1u : value; // the start bit reads back as 0
    }
};

TEST(RegisterBus, AccessesReachTheModelAndCostTime) {
    sim::clock().reset();
    DemoBlock block;
    DemoModel model;
    tlq::hal::attach_registers(block, &model);
    block.control = 0x81u;
    EXPECT_EQ(0u, model.last_offset);
    int polls = 0;
    while (block.status != 0) {
        ++polls;
    }
    EXPECT_EQ(3, polls);
    EXPECT_EQ(0x80u, static_cast<std::uint32_t>(block.control));
    block.data |= 0x0F;
    EXPECT_EQ(6u, model.last_offset);
    EXPECT_EQ(0x0F, block.data);
    // 1 write, 4 status polls, 1 control read, a read-modify-write (2) and a read.
    EXPECT_EQ(9 * tlq::hal::kRegisterAccessTime, sim::clock().now());
    tlq::hal::detach_registers(&block);
}

TEST(RegisterBus, UnattachedBlockIsPlainMemory) {
    DemoBlock block;
    block.control = 0x12345678u;
    block.control &= 0xFFFF0000u;
    EXPECT_EQ(0x12340000u, static_cast<std::uint32_t>(block.control));
}

} // namespace
