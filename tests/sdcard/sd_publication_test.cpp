// The status blocks other threads read are published with a sequence counter: a reader of higher
// priority that preempts the SD Card Thread in the middle of a change waits for its end and never
// keeps a half-changed copy; the GUI system thread never waits for it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/host/tx_sim.h"
#include "qualification/JrwSdQualification.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardPublication.h"
#include "sdcard/SdCardStatus.h"

namespace {

constexpr int kChanges = 30;

struct Observed {
    int reads = 0;
    int torn = 0;
    int preempted_writer = 0; // reads that began while a change was under way
};
Observed g_observed;

// The writer changes two fields of each block that must always agree, with its CPU busy between
// the two stores for longer than a tick, so that readers preempt it in the middle.
void writer(ULONG) {
    for (int n = 1; n <= kChanges; ++n) {
        sdCardStatusWriteBegin();
        gJrwMediaStatus.JrwStatus = static_cast<uint32_t>(n);
        tx_sim_busy(15 * sim::kMillisecond);
        gJrwMediaStatus.SectorCount = static_cast<uint32_t>(n);
        sdCardStatusWriteEnd();

        sdCardPublicationBegin(&gJrwInitializationStatus.PublishSequence);
        gJrwInitializationStatus.JrwStatus = static_cast<uint32_t>(n);
        tx_sim_busy(15 * sim::kMillisecond);
        gJrwInitializationStatus.DriverStatus = static_cast<uint32_t>(n);
        sdCardPublicationEnd(&gJrwInitializationStatus.PublishSequence);
        tx_thread_sleep(1);
    }
    tx_sim_stop();
}

void reader(ULONG) {
    for (;;) {
        g_observed.preempted_writer += (gSdCardStatusSequence & 1u) != 0 ? 1 : 0;
        g_observed.preempted_writer += (gJrwInitializationStatus.PublishSequence & 1u) != 0 ? 1 : 0;
        S_JrwMediaStatus media;
        SdCardGetJrwMediaStatus(&media);
        S_JrwInitializationStatus status;
        SdCardGetJrwInitializationStatus(&status);
        g_observed.reads += 2;
        g_observed.torn += media.JrwStatus != media.SectorCount ? 1 : 0;
        g_observed.torn += status.JrwStatus != status.DriverStatus ? 1 : 0;
        tx_thread_sleep(1);
    }
}

TEST(StatusPublication, ReadersNeverKeepAHalfChangedBlock) {
    tx_sim_reset();
    std::memset(&gJrwMediaStatus, 0, sizeof(gJrwMediaStatus));
    std::memset(&gJrwInitializationStatus, 0, sizeof(gJrwInitializationStatus));
    g_observed = {};
    tx_sim_set_deadline(60 * sim::kSecond);
    tx_sim_kernel_enter([](void*) {
        static TX_THREAD writer_thread;
        static TX_THREAD reader_thread;
        static std::uint8_t writer_stack[4096];
        static std::uint8_t reader_stack[4096];
        tx_thread_create(&writer_thread, "SD Card Thread", writer, 0, writer_stack, sizeof(writer_stack), 14,
                         14, 1, TX_AUTO_START);
        tx_thread_create(&reader_thread, "GUIX reader", reader, 0, reader_stack, sizeof(reader_stack), 0, 0,
                         1, TX_AUTO_START);
    });
    EXPECT_GE(g_observed.preempted_writer, kChanges); // the readers did meet changes under way
    EXPECT_GT(g_observed.reads, 2 * kChanges);
    EXPECT_EQ(0, g_observed.torn);
    EXPECT_EQ(kChanges, static_cast<int>(gJrwMediaStatus.SectorCount));
}

// ----- the GUI system thread never waits for a writer -----
//
// The SD Card Thread holds the card's status and the qualification's status in the middle of a
// change for three seconds (a change around a wait of its own); the operator's thread, which
// handles every screen and timer, calls the card's eligibility, the initialization request and a
// qualification request meanwhile. Each returns within the tick it was called in, refusing what it
// cannot check, instead of sleeping a tick at a time until the writer ends.

constexpr ULONG kHoldTicks = 300;
constexpr ULONG kAskAtTick = 20;

struct GuiCalls {
    bool asked = false;
    bool eligible = true;
    std::uint32_t initialization = 0;
    std::uint32_t qualification = 0;
    ULONG ticks = 0;      // the calls took this long
    ULONG held_until = 0; // the writer's change ended at this tick
};
GuiCalls g_gui;

void hold_both_blocks(ULONG) {
    sdCardStatusWriteBegin();
    sdCardPublicationBegin(&gJrwSdQualificationStatus.PublishSequence);
    tx_thread_sleep(kHoldTicks);
    sdCardPublicationEnd(&gJrwSdQualificationStatus.PublishSequence);
    sdCardStatusWriteEnd();
    g_gui.held_until = tx_time_get();
    tx_thread_sleep(10);
    tx_sim_stop();
}

void ask_while_held(ULONG) {
    tx_thread_sleep(kAskAtTick);
    const ULONG start = tx_time_get();
    g_gui.eligible = SdCardJrwInitializationEligible();
    g_gui.initialization = SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION);
    g_gui.qualification = SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_IDENTITY, 0, 0);
    g_gui.ticks = tx_time_get() - start;
    g_gui.asked = true;
    for (;;) {
        tx_thread_sleep(100);
    }
}

TEST(StatusPublication, TheGuiThreadNeverWaitsForAWriterHoldingAChange) {
    tx_sim_reset();
    g_gui = {};
    tx_sim_set_deadline(20 * sim::kSecond);
    tx_sim_kernel_enter([](void*) {
        static TX_THREAD writer_thread;
        static TX_THREAD gui_thread;
        static std::uint8_t writer_stack[4096];
        static std::uint8_t gui_stack[4096];
        tx_thread_create(&writer_thread, "SD Card Thread", hold_both_blocks, 0, writer_stack,
                         sizeof(writer_stack), 14, 14, 1, TX_AUTO_START);
        tx_thread_create(&gui_thread, "GUIX System Thread", ask_while_held, 0, gui_stack, sizeof(gui_stack),
                         0, 0, 1, TX_AUTO_START);
    });
    ASSERT_TRUE(g_gui.asked);
    EXPECT_GE(g_gui.held_until, kHoldTicks);
    EXPECT_EQ(0u, g_gui.ticks) << "the operator's thread waited for the writer";
    EXPECT_FALSE(g_gui.eligible);
    EXPECT_EQ(SD_CARD_REQUEST_REFUSED, g_gui.initialization);
    EXPECT_EQ(JRW_SDQ_REQUEST_REFUSED, g_gui.qualification);
    EXPECT_EQ(0u, gJrwSdqPendingServiceCode) << "a refused request leaves nothing pending";
}

} // namespace
