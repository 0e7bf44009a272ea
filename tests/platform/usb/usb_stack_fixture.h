// A kernel running only the USB host stack (mass-storage class, high-speed controller) over the
// board's USB socket, a test thread, and the change events the stack reported.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/host/tx_sim.h"
#include "platform/usb/host/ux_host.h"
#include "sim/board/board.h"
#include "tests/support/temp_dir.h"
#include "ux_api.h"

namespace tlq::test {

struct UsbChangeEvent {
    ULONG event;
    UX_HOST_CLASS* host_class;
    VOID* instance;
    sim::Nanos at;
};

class UsbStackFixture : public ::testing::Test {
  protected:
    static constexpr sim::Nanos kTick = 10 * sim::kMillisecond;

    void SetUp() override {
        self = this;
        tx_sim_reset();
        tlq::host::ux_host_reset();
        sim::board().usb().remove();
        sim::board().usb().drive().faults() = {};
        sim::board().usb().power_on({}, 0);
        image = dir.file("drive.img");
        make_pattern_image(image, 2048);
    }
    void TearDown() override {
        sim::board().usb().remove();
        sim::board().usb().drive().faults() = {};
        tx_sim_reset();
    }

    // An image of `sectors` sectors whose sector n starts with the 32-bit number n.
    static void make_pattern_image(const std::string& path, std::uint32_t sectors) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::vector<char> sector(512, 0);
        for (std::uint32_t n = 0; n < sectors; ++n) {
            for (int i = 0; i < 4; ++i) {
                sector[i] = static_cast<char>(n >> (8 * i));
            }
            sector[511] = static_cast<char>(0xA5);
            out.write(sector.data(), 512);
        }
    }

    // Starts the stack as the common start does, then runs `body` on a thread of priority 13
    // until virtual time `until`.
    void run(std::function<void()> body, sim::Nanos until) {
        test_body = std::move(body);
        tx_sim_set_deadline(until);
        tx_sim_kernel_enter([](void*) {
            static unsigned char pool[63488];
            ASSERT_EQ(UX_SUCCESS, ux_system_initialize(pool, sizeof(pool), nullptr, 0));
            ASSERT_EQ(UX_SUCCESS, ux_host_stack_initialize(&UsbStackFixture::change));
            ASSERT_EQ(UX_SUCCESS,
                      ux_host_stack_class_register("ux_host_class_storage", ux_host_class_storage_entry));
            ASSERT_EQ(UX_SUCCESS,
                      ux_host_stack_hcd_register("g_sf_el_ux_hcd_hs_0", ux_hcd_synergy_initialize, 0, 0));
            static TX_THREAD thread;
            static unsigned char stack[1024];
            tx_thread_create(
                &thread, "Test Thread", [](ULONG) { self->test_body(); }, 0, stack, sizeof(stack), 13, 13, 1,
                TX_AUTO_START);
        });
    }

    static UINT change(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
        self->events.push_back(UsbChangeEvent{event, host_class, instance, sim::clock().now()});
        return UX_SUCCESS;
    }

    // Test thread: waits (1-tick sleeps, at most `ticks`) until `done` holds.
    static bool wait_for(const std::function<bool()>& done, ULONG ticks = 500) {
        for (ULONG i = 0; i < ticks; ++i) {
            if (done()) {
                return true;
            }
            tx_thread_sleep(1);
        }
        return done();
    }

    static UX_HOST_CLASS_STORAGE* live_drive() {
        UX_HOST_CLASS_STORAGE* s = tlq::host::ux_host_storage_instance();
        return s->ux_host_class_storage_state == UX_HOST_CLASS_INSTANCE_LIVE ? s : nullptr;
    }

    static UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC& bot() { return g_ux_host_class_storage_bot_diagnostic; }

    std::size_t count(ULONG event) const {
        std::size_t n = 0;
        for (const UsbChangeEvent& e : events) {
            n += e.event == event ? 1 : 0;
        }
        return n;
    }

    static inline UsbStackFixture* self = nullptr;
    std::function<void()> test_body;
    std::vector<UsbChangeEvent> events;
    TempDir dir;
    std::string image;
};

} // namespace tlq::test
