// Calls from two threads on one media: a close (or an abort after a drive is pulled) from a
// higher-priority thread while a lower one is inside a call waits for that call to end, and every
// later call of the lower thread finds the media closed (0x11) without touching the media's
// memory, which the test poisons as soon as the close returns.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/host/tx_sim.h"
#include "tests/platform/fs/fat_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TLQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TLQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TLQ_POISON(p, n) ((void)(p), (void)(n))
#define TLQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tlq::test {
namespace {

class TwoThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        tx_sim_reset();
        self = this;
        const std::string image = dir.file("volume.img");
        make_image(image, ImageSpec{16, 8192});
        ASSERT_TRUE(volume.load(image));
        ASSERT_EQ(FX_SUCCESS, volume.open());
        ASSERT_EQ(FX_SUCCESS, volume.write_file("\\data.bin", pattern(64 * 1024, 1)));
        // Every transfer takes 4 ms of device time, during which other threads run.
        volume.ram.before_request = [](FX_MEDIA* m) {
            const UINT request = m->fx_media_driver_request;
            self->note("driver " + std::to_string(request));
            if (request == FX_DRIVER_READ || request == FX_DRIVER_WRITE) {
                tx_sim_block_for(4 * sim::kMillisecond);
                self->note("driver " + std::to_string(request) + " done");
            }
        };
    }
    void TearDown() override {
        TLQ_UNPOISON(volume.memory().data(), volume.memory().size());
        tx_sim_reset();
    }

    void run(std::function<void()> low, std::function<void()> high) {
        bodies[0] = std::move(low);
        bodies[1] = std::move(high);
        tx_sim_set_deadline(10 * sim::kSecond);
        tx_sim_kernel_enter([](void*) {
            tx_thread_create(&self->tcbs[0], "USB Thread", entry, 0, self->stacks[0], sizeof(self->stacks[0]),
                             13, 13, 1, TX_AUTO_START);
            tx_thread_create(&self->tcbs[1], "host stack", entry, 1, self->stacks[1], sizeof(self->stacks[1]),
                             5, 5, 1, TX_AUTO_START);
        });
    }
    void note(const std::string& what) { log.push_back(what); }

    static void entry(ULONG index) { self->bodies[index](); }
    static inline TwoThreads* self = nullptr;
    std::function<void()> bodies[2];
    TX_THREAD tcbs[2] = {};
    unsigned char stacks[2][1024] = {};
    std::vector<std::string> log;
    TempDir dir;
    Volume volume;
};

TEST_F(TwoThreads, ACloseWaitsForTheCallInProgressAndLaterCallsFindTheMediaClosed) {
    FX_FILE file{};
    std::vector<UINT> reads;
    run(
        [&] {
            ASSERT_EQ(FX_SUCCESS, fx_file_open(volume.media(), &file, "\\data.bin", FX_OPEN_FOR_READ));
            static char buffer[8192];
            for (int i = 0; i < 12; ++i) {
                ULONG got = 0;
                note("read " + std::to_string(i) + " starts");
                reads.push_back(fx_file_read(&file, buffer, sizeof(buffer), &got));
                note("read " + std::to_string(i) + " ends " + std::to_string(reads.back()));
            }
            note("close file " + std::to_string(fx_file_close(&file)));
        },
        [&] {
            tx_thread_sleep(1); // wakes while a read is under way
            note("media close requested");
            const UINT status = fx_media_close(volume.media());
            note("media closed " + std::to_string(status));
            std::fill(volume.memory().begin(), volume.memory().end(), 0xDD);
            TLQ_POISON(volume.memory().data(), volume.memory().size());
        });
    // The close came in the middle of a read: the read went on to its end through the driver,
    // then the close flushed and stopped the driver, and nothing reached the driver afterwards.
    const auto at = [&](const std::string& what) {
        return std::find(log.begin(), log.end(), what) - log.begin();
    };
    const std::ptrdiff_t requested = at("media close requested");
    const std::ptrdiff_t closed = at("media closed 0");
    ASSERT_LT(closed, static_cast<std::ptrdiff_t>(log.size()));
    ASSERT_LT(requested + 3, closed);
    EXPECT_EQ("driver 0", log[requested - 1]); // a read's transfer under way
    EXPECT_EQ("driver 0 done", log[requested + 1]);
    EXPECT_EQ("driver 2", log[closed - 2]); // flush
    EXPECT_EQ("driver 8", log[closed - 1]); // uninit
    for (std::ptrdiff_t i = closed; i < static_cast<std::ptrdiff_t>(log.size()); ++i) {
        EXPECT_NE("driver", log[i].substr(0, 6)) << log[i];
    }
    // Before: whole reads; after: the media is closed, and the file with it.
    ASSERT_EQ(12u, reads.size());
    std::size_t ok = 0;
    while (ok < reads.size() && reads[ok] == FX_SUCCESS) {
        ++ok;
    }
    EXPECT_GE(ok, 2u); // at least the read in progress at the close
    EXPECT_LT(ok, reads.size());
    for (std::size_t i = ok; i < reads.size(); ++i) {
        EXPECT_EQ(FX_MEDIA_NOT_OPEN, reads[i]);
    }
    EXPECT_EQ("close file 17", log.back());
    EXPECT_NE(FX_MEDIA_ID, volume.media()->fx_media_id);
}

TEST_F(TwoThreads, ADrivePulledDuringAWriteEndsInIoErrorsThenAnAbort) {
    FX_FILE file{};
    std::vector<UINT> writes;
    run(
        [&] {
            ASSERT_EQ(FX_SUCCESS, fx_file_create(volume.media(), "\\export.csv"));
            ASSERT_EQ(FX_SUCCESS, fx_file_open(volume.media(), &file, "\\export.csv", FX_OPEN_FOR_WRITE));
            const std::string row = pattern(5000, 2);
            for (int i = 0; i < 8; ++i) {
                writes.push_back(fx_file_write(&file, row.data(), static_cast<ULONG>(row.size())));
            }
            note("close file " + std::to_string(fx_file_close(&file)));
        },
        [&] {
            tx_thread_sleep(1);
            volume.ram.pulled = true;
            // With data it cannot write, the close fails and the media stays open until aborted.
            note("close " + std::to_string(fx_media_close(volume.media())));
            note("abort " + std::to_string(fx_media_abort(volume.media())));
            std::fill(volume.memory().begin(), volume.memory().end(), 0xDD);
            TLQ_POISON(volume.memory().data(), volume.memory().size());
        });
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "close 144"));
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "abort 0"));
    std::size_t i = 0;
    while (i < writes.size() && writes[i] == FX_SUCCESS) {
        ++i;
    }
    ASSERT_LT(i, writes.size());
    // Writes fail with I/O errors while the media is open on a pulled drive, and find no media
    // once it is aborted.
    EXPECT_EQ(FX_IO_ERROR, writes[i]);
    for (++i; i < writes.size() && writes[i] == FX_IO_ERROR; ++i) {
    }
    ASSERT_LT(i, writes.size());
    for (; i < writes.size(); ++i) {
        EXPECT_EQ(FX_MEDIA_NOT_OPEN, writes[i]);
    }
    EXPECT_EQ("close file 17", log.back());
}

} // namespace
} // namespace tlq::test

namespace tlq::test {
namespace {

// A call takes the media's lock before it touches anything: when the kernel refuses the lock (here
// the lock's control block was cleared behind its back, a kernel fault this test lets pass), the
// call answers "not open" and the drive sees nothing.
std::vector<std::string> g_lock_faults;

TEST(MediaLock, ACallWhoseLockTheKernelRefusesTouchesNothing) {
    g_lock_faults.clear();
    tx_sim_set_fault_handler([](const char* message) { g_lock_faults.emplace_back(message); });
    {
        TempDir dir;
        const std::string image = dir.file("volume.img");
        make_image(image, ImageSpec{16, 8192});
        Volume v;
        ASSERT_TRUE(v.load(image));
        ASSERT_EQ(FX_SUCCESS, v.open());
        const std::uint64_t writes = v.ram.write_requests;
        std::memset(static_cast<void*>(&v.media()->fx_media_lock), 0, sizeof(v.media()->fx_media_lock));
        EXPECT_EQ(FX_MEDIA_NOT_OPEN, fx_file_create(v.media(), "\\new.txt"));
        EXPECT_EQ(writes, v.ram.write_requests);
        ASSERT_FALSE(g_lock_faults.empty());
        EXPECT_NE(std::string::npos, g_lock_faults[0].find("\"fx media\"")) << g_lock_faults[0];
    }
    tx_sim_set_fault_handler(nullptr);
}

} // namespace
} // namespace tlq::test
