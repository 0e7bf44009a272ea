// The platform pieces of the touch path, on the simulated board without a running kernel: the I2C
// bus framework with two devices on the touch panel's bus, the external interrupt framework on the
// touch controller's interrupt line, and the message framework's pool, posts and pends.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/frameworks/host/frameworks_host.h"
#include "platform/frameworks/host/sf_message_host.h"
#include "platform/kernel/host/tx_sim.h"
#include "r_i2c_api.h"
#include "sf_external_irq_api.h"
#include "sf_i2c_api.h"
#include "sim/board/board.h"
#include "tests/chamber/sim_bench_helpers.h"
#include "tests/platform/touch/touch_board.h"

namespace {

using sim::kMillisecond;
using sim::TouchPanel;

// INT pulled up, nobody touching: a GT911 so wired takes the address 0x14.
class IdleLines : public sim::TouchLines {
  public:
    bool int_line_level() const override { return true; }
    void drive_int_low(bool) override {}
    std::optional<sim::TouchPosition> finger() const override { return std::nullopt; }
};

// Both chips on the bus at once, each answering its own address.
void power_on_both_chips() {
    static IdleLines idle;
    tlq::test::power_on_touch_panel(sim::TouchChip::Ft5x06);
    sim::Board& b = sim::board();
    b.touch().bus().attach(&b.touch().gt911());
    b.touch().gt911().power_on(&idle, true);
    tlq::test::run_for(10 * kMillisecond);
}

class I2cBusFramework : public ::testing::Test {
  protected:
    void SetUp() override {
        power_on_both_chips();
        ASSERT_EQ(SSP_SUCCESS, api.open(&ft_ctrl, &ft_cfg));
        ASSERT_EQ(SSP_SUCCESS, api.open(&other_ctrl, &other_cfg));
    }

    const sf_i2c_api_t& api = g_sf_i2c_on_sf_i2c;
    i2c_ctrl_t controller{};
    sf_i2c_bus_t bus{&g_i2c_master_on_riic, &controller};
    const i2c_cfg_t ft_settings = {0, I2C_RATE_STANDARD, 0x38, I2C_ADDR_MODE_7BIT, 0, 2};
    const i2c_cfg_t other_settings = {0, I2C_RATE_STANDARD, 0x14, I2C_ADDR_MODE_7BIT, 0, 2};
    sf_i2c_cfg_t ft_cfg{&bus, &ft_settings};
    sf_i2c_cfg_t other_cfg{&bus, &other_settings};
    sf_i2c_ctrl_t ft_ctrl{};
    sf_i2c_ctrl_t other_ctrl{};
};

TEST_F(I2cBusFramework, EachDeviceTalksAtItsOwnAddress) {
    std::uint8_t reg = 0xA3;
    std::uint8_t id = 0;
    EXPECT_EQ(SSP_SUCCESS, api.write(&ft_ctrl, &reg, 1, true, 10));
    EXPECT_EQ(SSP_SUCCESS, api.read(&ft_ctrl, &id, 1, false, 10));
    EXPECT_EQ(0x55, id);
    std::uint8_t gt_reg[2] = {0x81, 0x40};
    std::uint8_t gt_id[4] = {};
    EXPECT_EQ(SSP_SUCCESS, api.write(&other_ctrl, gt_reg, 2, true, 10));
    EXPECT_EQ(SSP_SUCCESS, api.read(&other_ctrl, gt_id, 4, false, 10));
    EXPECT_EQ('9', gt_id[0]);
    EXPECT_EQ(SSP_SUCCESS, api.write(&ft_ctrl, &reg, 1, true, 10));
    EXPECT_EQ(SSP_SUCCESS, api.read(&ft_ctrl, &id, 1, false, 10));
    EXPECT_EQ(0x55, id);
}

// A write with a repeated start keeps the bus until its read: another device cannot come between.
TEST_F(I2cBusFramework, ARegisterReadHoldsTheBusUntilItsRead) {
    std::uint8_t reg = 0xA3;
    std::uint8_t byte = 0;
    ASSERT_EQ(SSP_SUCCESS, api.write(&ft_ctrl, &reg, 1, true, 10));
    std::uint8_t gt_reg[2] = {0x81, 0x40};
    EXPECT_EQ(SSP_ERR_TIMEOUT, api.write(&other_ctrl, gt_reg, 2, false, TX_NO_WAIT));
    EXPECT_EQ(SSP_SUCCESS, api.read(&ft_ctrl, &byte, 1, false, 10));
    EXPECT_EQ(0x55, byte);
    EXPECT_EQ(SSP_SUCCESS, api.write(&other_ctrl, gt_reg, 2, false, TX_NO_WAIT));

    // A refused transfer ends the hold too.
    sim::board().touch().ft5x06().faults() = {0, 1, false};
    EXPECT_EQ(SSP_ERR_ABORTED, api.write(&ft_ctrl, &reg, 1, true, 10));
    EXPECT_EQ(SSP_SUCCESS, api.write(&other_ctrl, gt_reg, 2, false, TX_NO_WAIT));
}

TEST_F(I2cBusFramework, ClosingADeviceThatHoldsTheBusAbortsItsTransfer) {
    std::uint8_t reg = 0xA3;
    ASSERT_EQ(SSP_SUCCESS, api.write(&ft_ctrl, &reg, 1, true, 10));
    EXPECT_EQ(SSP_ERR_ABORTED, api.close(&ft_ctrl));
    EXPECT_EQ(SSP_SUCCESS, api.close(&ft_ctrl));
    EXPECT_EQ(SSP_ERR_NOT_OPEN, api.close(&ft_ctrl));
    EXPECT_EQ(SSP_ERR_NOT_OPEN, api.write(&ft_ctrl, &reg, 1, false, 10));
    EXPECT_NE(0u, controller.open) << "the other device still uses the controller";
    tlq::host::i2c_bus_faults().close_aborts = 1;
    EXPECT_EQ(SSP_ERR_ABORTED, api.close(&other_ctrl));
    EXPECT_EQ(SSP_SUCCESS, api.close(&other_ctrl));
    EXPECT_EQ(0u, controller.open) << "the last device closed stops the controller";
}

// Every edge while nobody waits is one event at most: the interrupt flag is one bit.
TEST(ExternalIrqFramework, EdgesWhileNobodyWaitsAreOneEvent) {
    tlq::test::power_on_touch_panel(sim::TouchChip::Ft5x06);
    sim::Board& b = sim::board();
    b.external_irqs().set_pin_function(TouchPanel::kPinInt, true);

    external_irq_ctrl_t lower_ctrl{};
    const external_irq_cfg_t lower_cfg = {7, 2, EXTERNAL_IRQ_TRIG_FALLING, false, nullptr, nullptr};
    const external_irq_instance_t lower = {&lower_ctrl, &lower_cfg, &g_external_irq_on_icu};
    sf_external_irq_ctrl_t ctrl{};
    const sf_external_irq_cfg_t cfg = {&lower};
    const sf_external_irq_api_t& api = g_sf_external_irq_on_sf_external_irq;
    ASSERT_EQ(SSP_SUCCESS, api.open(&ctrl, &cfg));
    EXPECT_EQ(SSP_ERR_TIMEOUT, api.wait(&ctrl, TX_NO_WAIT));

    b.touch().script().press(sim::clock().now(), 10, 10, 100 * kMillisecond);
    tlq::test::run_for(200 * kMillisecond);
    EXPECT_GE(b.external_irqs().interrupts(7), 8u);
    EXPECT_EQ(SSP_SUCCESS, api.wait(&ctrl, TX_NO_WAIT));
    EXPECT_EQ(SSP_ERR_TIMEOUT, api.wait(&ctrl, TX_NO_WAIT));

    // Closed: edges raise nothing.
    ASSERT_EQ(SSP_SUCCESS, api.close(&ctrl));
    const std::uint64_t before = b.external_irqs().interrupts(7);
    b.touch().script().press(sim::clock().now(), 10, 10, 100 * kMillisecond);
    tlq::test::run_for(200 * kMillisecond);
    EXPECT_EQ(before, b.external_irqs().interrupts(7));
    EXPECT_EQ(SSP_ERR_NOT_OPEN, api.wait(&ctrl, TX_NO_WAIT));
}

} // namespace

namespace {

// The message framework with one class of two subscribers, outside the kernel's threads.
class MessageFramework : public ::testing::Test {
  protected:
    void SetUp() override {
        tx_sim_reset();
        for (TX_QUEUE* q : {&first, &second}) {
            std::memset(q, 0, sizeof(*q));
        }
        ASSERT_EQ(TX_SUCCESS,
                  tx_queue_create(&first, "first", TX_1_ULONG, first_memory, sizeof(first_memory)));
        ASSERT_EQ(TX_SUCCESS,
                  tx_queue_create(&second, "second", TX_1_ULONG, second_memory, sizeof(second_memory)));
        ASSERT_EQ(SSP_SUCCESS, api.open(&ctrl, &cfg));
    }

    ssp_err_t post(sf_message_header_t* message, sf_message_post_err_t* err = nullptr) {
        const sf_message_post_cfg_t post_cfg = {SF_MESSAGE_PRIORITY_NORMAL, nullptr, nullptr};
        return api.post(&ctrl, message, &post_cfg, err, TX_NO_WAIT);
    }
    sf_message_header_t* acquire(bool keep = false) {
        sf_message_header_t* message = nullptr;
        const sf_message_acquire_cfg_t acquire_cfg = {keep};
        EXPECT_EQ(SSP_SUCCESS, api.bufferAcquire(&ctrl, &message, &acquire_cfg, TX_NO_WAIT));
        if (message != nullptr) {
            message->event_class = SF_MESSAGE_EVENT_CLASS_TOUCH;
        }
        return message;
    }

    const sf_message_api_t& api = g_sf_message_on_sf_message;
    TX_QUEUE first{};
    TX_QUEUE second{};
    ULONG first_memory[2]{};
    ULONG second_memory[4]{};
    std::uint8_t work[24 * 6]{};
    const sf_message_subscriber_t first_subscriber{&first};
    const sf_message_subscriber_t second_subscriber{&second};
    const sf_message_subscriber_t* const subscribers[2] = {&first_subscriber, &second_subscriber};
    const sf_message_subscriber_list_t touch_list{SF_MESSAGE_EVENT_CLASS_TOUCH, 2, subscribers};
    const sf_message_subscriber_list_t* const lists[2] = {&touch_list, nullptr};
    const sf_message_cfg_t cfg{work, sizeof(work), 24, lists};
    sf_message_ctrl_t ctrl{};
};

// A buffer returns to the pool when both subscribers have released it; a post that finds a queue
// full leaves the buffer with the poster, whose release gives it back.
TEST_F(MessageFramework, BuffersComeBackWhenEveryHolderReleasedThem) {
    EXPECT_EQ(6u, tlq::host::message_buffers_total());
    sf_message_header_t* message = acquire();
    message->event_code = SF_MESSAGE_EVENT_NEW_DATA;
    ASSERT_EQ(SSP_SUCCESS, post(message));
    EXPECT_EQ(1u, tlq::host::message_buffers_in_use());
    for (TX_QUEUE* q : {&first, &second}) {
        sf_message_header_t* got = nullptr;
        ASSERT_EQ(SSP_SUCCESS, api.pend(&ctrl, q, &got, TX_NO_WAIT));
        EXPECT_EQ(message, got);
        EXPECT_EQ(SF_MESSAGE_EVENT_NEW_DATA, got->event_code);
        EXPECT_EQ(SSP_SUCCESS, api.bufferRelease(&ctrl, got, SF_MESSAGE_RELEASE_OPTION_NONE));
    }
    EXPECT_EQ(0u, tlq::host::message_buffers_in_use());
    sf_message_header_t* got = nullptr;
    EXPECT_EQ(SSP_ERR_TIMEOUT, api.pend(&ctrl, &first, &got, TX_NO_WAIT));

    // The first queue holds two: the third post fails there, and the buffer is still the poster's.
    ASSERT_EQ(SSP_SUCCESS, post(acquire()));
    ASSERT_EQ(SSP_SUCCESS, post(acquire()));
    sf_message_header_t* third = acquire();
    sf_message_post_err_t err{};
    EXPECT_EQ(SSP_ERR_TIMEOUT, post(third, &err));
    EXPECT_EQ(&first, err.p_queue);
    EXPECT_EQ(3u, tlq::host::message_buffers_in_use());
    EXPECT_EQ(SSP_SUCCESS, api.bufferRelease(&ctrl, third, SF_MESSAGE_RELEASE_OPTION_NONE));
    EXPECT_EQ(2u, tlq::host::message_buffers_in_use());
    EXPECT_EQ(SSP_ERR_INVALID_POINTER, api.bufferRelease(&ctrl, third, SF_MESSAGE_RELEASE_OPTION_NONE));

    // A kept buffer stays the poster's after the post; a class nobody subscribes to is refused.
    while (api.pend(&ctrl, &first, &got, TX_NO_WAIT) == SSP_SUCCESS) {
        api.bufferRelease(&ctrl, got, SF_MESSAGE_RELEASE_OPTION_NONE);
    }
    while (api.pend(&ctrl, &second, &got, TX_NO_WAIT) == SSP_SUCCESS) {
        api.bufferRelease(&ctrl, got, SF_MESSAGE_RELEASE_OPTION_NONE);
    }
    EXPECT_EQ(0u, tlq::host::message_buffers_in_use());
    sf_message_header_t* kept = acquire(true);
    ASSERT_EQ(SSP_SUCCESS, post(kept));
    for (TX_QUEUE* q : {&first, &second}) {
        ASSERT_EQ(SSP_SUCCESS, api.pend(&ctrl, q, &got, TX_NO_WAIT));
        api.bufferRelease(&ctrl, got, SF_MESSAGE_RELEASE_OPTION_NONE);
    }
    EXPECT_EQ(1u, tlq::host::message_buffers_in_use());
    kept->event_class = SF_MESSAGE_EVENT_CLASS_AUDIO_PLAYBACK;
    EXPECT_EQ(SSP_ERR_INVALID_ARGUMENT, post(kept));
    EXPECT_EQ(SSP_SUCCESS, api.bufferRelease(&ctrl, kept, SF_MESSAGE_RELEASE_OPTION_NONE));
    EXPECT_EQ(0u, tlq::host::message_buffers_in_use());
}

} // namespace
