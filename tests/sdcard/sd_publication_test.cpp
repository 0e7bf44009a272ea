// The status blocks other threads read are published with a sequence counter: a reader of higher
// priority that preempts the SD Card Thread in the middle of a change waits for its end and never
// keeps a half-changed copy.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/host/tx_sim.h"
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

} // namespace
