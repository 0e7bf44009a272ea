// The SD card service while records arrive: a full queue before the thread runs, the card pulled
// and put back, swapped for another card, write-protected, or failing its writes. In every case
// each record the queue took is either in the store, in order, or counted as dropped, and the
// service logs again without a reboot as soon as the card allows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "sd_service_fixture.h"

namespace {

using namespace tlq::test;

// True when the image file holds no written data at all (a sparse file never written to).
bool never_written(const std::string& image) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t data = lseek(fd, 0, SEEK_DATA);
    ::close(fd);
    return data < 0;
}

// Seventeen records submitted while the thread waits for the clock: sixteen fill the queue, the
// seventeenth is refused and counted; the sixteen are stored in order once the loop runs.
TEST_F(SdServiceBoot, SeventeenSubmissionsBeforeTheThreadRuns) {
    const std::string image = commissioned_card("card.img", 1);
    FirmwareScenario s;
    s.run_for = 6 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] {
        wait_until([] { return gSdLogQueueReady; });
        report_value("startup_done_before", (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0 ? 1 : 0);
        for (std::uint32_t i = 0; i < 17; ++i) {
            const S_LogRecord r = test_record(i);
            report_value("status" + std::to_string(i), SdCardSubmitLogRecord(&r));
        }
    };
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(0, value("startup_done_before"));
    for (std::uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(TX_SUCCESS, value("status" + std::to_string(i))) << i;
    }
    EXPECT_EQ(TX_QUEUE_FULL, value("status16"));
    EXPECT_EQ(16, value("end.queued"));
    EXPECT_EQ(1, value("end.dropped"));
    EXPECT_EQ(16, value("end.completed"));
    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(image, stored));
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 16; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(expected, stored_test_records(stored));
}

// No card: every record is taken at the normal pace, counted as dropped and as completed.
TEST_F(SdServiceBoot, RecordsWithoutACardAreDroppedAndCompleted) {
    FirmwareScenario s;
    s.run_for = 20 * kS;
    s.extra_thread = [] {
        submit_test_records(10, 50);
        const std::uint32_t completed = gSdLogRecordsCompleted;
        const S_LogRecord r = test_record(10);
        SdCardSubmitLogRecord(&r);
        report_value("waited",
                     SdCardWaitForLogCompletion(completed, SD_LOG_COMPLETION_TIMEOUT_TICKS) ? 1 : 0);
    };
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(1, value("waited"));
    EXPECT_EQ(11, value("end.queued"));
    EXPECT_EQ(11, value("end.dropped"));
    EXPECT_EQ(11, value("end.completed"));
    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("end.card"));
}

// The card is pulled while records go in and put back later: the records of the gap are counted
// as dropped, and logging resumes by itself once the card is back.
TEST_F(SdServiceBoot, CardPulledAndPutBackLogsAgainWithoutAReboot) {
    const std::string image = commissioned_card("card.img", 1);
    FirmwareScenario s;
    s.run_for = 40 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] { submit_test_records(60, 50); };
    s.at.emplace_back(10 * kS + 3 * kMs, [] { sim::board().sd_card().remove(); });
    s.at.emplace_back(14 * kS, [] { report_sd_state("pulled."); });
    s.at.emplace_back(18 * kS, [image] { sim::board().sd_card().insert(image); });
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);

    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("pulled.card"));
    EXPECT_EQ(SD_CARD_DETECTION_NO_RESPONSE, value("pulled.detection"));
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
    EXPECT_EQ(JRW_MEDIA_STATE_JRW_READY, value("end.media"));
    const std::vector<std::uint32_t> stored = expect_every_record_accounted(image, 60);
    ASSERT_FALSE(stored.empty());
    EXPECT_GE(value("end.dropped"), 7); // the eight seconds without a card
    EXPECT_EQ(59u, stored.back());      // the last record, long after the card came back
}

// The card is swapped for another one while records go in, then swapped back: the other card
// is never written, and the first holds every record that was not counted as dropped.
TEST_F(SdServiceBoot, CardSwappedForAnotherAndBack) {
    const std::string first = commissioned_card("first.img", 0x1111);
    const std::string other = blank_card("other.img", 0x2222);
    FirmwareScenario s;
    s.run_for = 40 * kS;
    s.before_start = [first] { sim::board().sd_card().insert(first); };
    s.extra_thread = [] { submit_test_records(60, 50); };
    s.at.emplace_back(10 * kS + 7 * kMs, [other] { sim::board().sd_card().insert(other); });
    s.at.emplace_back(15 * kS, [] { report_sd_state("swapped."); });
    s.at.emplace_back(18 * kS, [first] { sim::board().sd_card().insert(first); });
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);

    // The other card was found blank and identified as itself.
    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("swapped.card"));
    EXPECT_EQ(JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, value("swapped.media"));
    EXPECT_EQ(0x2222, value("swapped.serial"));
    EXPECT_TRUE(never_written(other));
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
    EXPECT_EQ(0x1111, value("end.serial"));
    const std::vector<std::uint32_t> stored = expect_every_record_accounted(first, 60);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(59u, stored.back());
}

// After a failed append, a FAT card put in the slot is recognised as one: detection lets the
// failed session go before it opens the file system.
TEST_F(SdServiceBoot, FatCardPutInAfterAFailedAppendIsRecognised) {
    const std::string first = commissioned_card("first.img", 0x1111);
    const std::string fat = fat_card("fat.img", 0x3333);
    if (fat.empty()) {
        GTEST_SKIP() << "mkfs.fat missing (scripts/deps.sh installs dosfstools)";
    }
    if (!fat_layer_opens(fat)) {
        GTEST_SKIP() << "the file system layer does not open FAT volumes yet";
    }
    FirmwareScenario s;
    s.run_for = 20 * kS;
    s.before_start = [first] { sim::board().sd_card().insert(first); };
    s.extra_thread = [] { submit_test_records(20, 50); };
    s.at.emplace_back(5 * kS + 3 * kMs, [fat] { sim::board().sd_card().insert(fat); });
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION, value("end.media"));
    EXPECT_EQ(0x3333, value("end.serial"));
    expect_every_record_accounted(first, 20);
}

// A write-protected card opens (opening writes nothing) but takes no record: every record is
// counted as dropped, the card is written to never, and the media status names the refusal.
TEST_F(SdServiceBoot, WriteProtectedCardTakesNoRecordAndCountsEach) {
    const std::string image = commissioned_card("card.img", 1);
    sim::SdCardProperties p = sd_card_properties(1);
    p.write_protected = true;
    ASSERT_TRUE(sim::save_sd_properties(image, p));
    FirmwareScenario s;
    s.run_for = 30 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] {
        submit_test_records(20, 100);
        report_value("ssp_status", gJrwMediaStatus.SspStatus);
    };
    s.at_end = [] {
        report_sd_state("end.");
        report_value("blocks_written",
                     static_cast<long long>(sim::board().sd_card().counters().blocks_written));
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(0, value("blocks_written"));
    EXPECT_EQ(20, value("end.dropped"));
    EXPECT_TRUE(expect_every_record_accounted(image, 20).empty());
}

// The card fails every write to the first segment of each lane for a while (each write fails
// three times, as often as the store retries): the store moves on to other segments, and every
// record is stored or counted.
TEST_F(SdServiceBoot, FailingWritesLoseNoAcknowledgedRecord) {
    const std::string image = commissioned_card("card.img", 1);
    std::vector<std::uint64_t> lane_starts;
    {
        sim::FileBlockDevice file(image, sim::kSdMinStoreSectors);
        const jrw_block_device device = file.device();
        auto store = std::make_unique<jrw_tc_store>();
        ASSERT_EQ(JRW_STATUS_OK, JrwTripleCircularOpenQualification(&device, store.get()));
        for (const jrw_tc_lane& lane : store->lanes) {
            lane_starts.push_back(lane.first_block);
        }
    }
    FirmwareScenario s;
    s.run_for = 40 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] { submit_test_records(60, 50); };
    s.at.emplace_back(8 * kS, [lane_starts] {
        for (const std::uint64_t first : lane_starts) {
            for (std::uint32_t b = 0; b < JRW_TC_SEGMENT_BLOCKS; ++b) {
                sim::board().sd_card().faults().write[static_cast<std::uint32_t>(first + b)] =
                    sim::SdCard::SectorFault{20, JRW_TC_RETRY_ATTEMPTS};
            }
        }
    });
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
    EXPECT_GE(value("end.dropped"), 1); // the record whose writes failed in every lane
    const std::vector<std::uint32_t> stored = expect_every_record_accounted(image, 60);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(59u, stored.back());
}

} // namespace
