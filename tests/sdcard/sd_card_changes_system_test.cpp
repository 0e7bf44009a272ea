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

// A card held as classified (not probed again while it stays) is detected again as soon as another
// card is put in its place: the commissioned card that replaces it logs.
TEST_F(SdServiceBoot, HeldCardSwappedForACommissionedOneLogs) {
    struct Case {
        const char* name;
        std::string image;
    };
    const std::string fat = fat_card("fat.img", 0x3333);
    std::vector<Case> cases = {{"store never commissioned", formatted_card("formatted.img", 0x1111)},
                               {"older single-copy media", legacy_card("legacy.img", 0x2222)}};
    if (!fat.empty()) {
        cases.push_back({"FAT volume", fat});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string good = commissioned_card("good.img", 0x4444);
        FirmwareScenario s;
        s.run_for = 20 * kS;
        s.before_start = [c] { sim::board().sd_card().insert(c.image); };
        s.extra_thread = [] { submit_test_records(30, 50); };
        s.at.emplace_back(4 * kS, [] { report_value("held.attempts", gSdCardOpenAttempts); });
        s.at.emplace_back(6 * kS + 3 * kMs, [good] {
            report_value("swap.attempts", gSdCardOpenAttempts);
            sim::board().sd_card().insert(good);
        });
        s.at_end = [] { report_sd_state("end."); };
        ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
        EXPECT_EQ(value("held.attempts"), value("swap.attempts")); // held: not probed again
        EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
        EXPECT_EQ(0x4444, value("end.serial"));
        const std::vector<std::uint32_t> stored = expect_every_record_accounted(good, 30);
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(29u, stored.back());
    }
}

// A source of test records that also watches the card state before each record and after the
// last: how often the card was shown as logging, and how often again after it first was not.
void submit_and_watch(std::uint32_t count, std::uint32_t interval) {
    wait_until([] { return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0; });
    std::uint32_t refused = 0;
    bool left = false;
    std::uint32_t logging = 0;
    std::uint32_t again = 0;
    for (std::uint32_t i = 0; i <= count; ++i) {
        const bool shown_logging = gSdCardState == SD_CARD_STATE_RAW_JRW;
        logging += shown_logging ? 1 : 0;
        again += left && shown_logging ? 1 : 0;
        left = left || !shown_logging;
        if (i == count) {
            break;
        }
        const S_LogRecord r = test_record(i);
        refused += SdCardSubmitLogRecord(&r) != TX_SUCCESS ? 1 : 0;
        tx_thread_sleep(interval);
    }
    report_value("refused", refused);
    report_value("shown_logging", logging);
    report_value("shown_logging_again", again);
}

enum class Unwritable { ProtectedAtPowerOn, ProtectedMidRun, WornOutMidRun };

struct UnwritableCase {
    const char* name;
    Unwritable how;
    long long driver_status; // what the media status and gSdCardLastStatus name
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class CardThatTakesNoWrites : public SdServiceBoot, public ::testing::WithParamInterface<UnwritableCase> {};

// A card that reads but takes no writes, write-protected or worn out into read-only mode, from
// power-on or from the middle of a run: it is never shown as logging while records are lost. The
// card state, the detection, the media status and the SD error bit say it fails, with the
// driver's status; every record no store took is counted as dropped, the store acknowledges only
// what is on the card, and the card is not probed again while it stays as it is.
TEST_P(CardThatTakesNoWrites, IsShownFailingAndLosesNoRecordUncounted) {
    const UnwritableCase c = GetParam();
    const std::string image = commissioned_card("card.img", 1);
    if (c.how == Unwritable::ProtectedAtPowerOn) {
        sim::SdCardProperties p = sd_card_properties(1);
        p.write_protected = true;
        ASSERT_TRUE(sim::save_sd_properties(image, p));
    }
    FirmwareScenario s;
    s.run_for = 30 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] { submit_and_watch(20, 100); };
    s.at.emplace_back(8 * kS + 3 * kMs, [c] {
        if (c.how == Unwritable::ProtectedMidRun) {
            sim::board().sd_card().set_write_protected(true);
        } else if (c.how == Unwritable::WornOutMidRun) {
            sim::board().sd_card().faults().worn_out_status = static_cast<int>(c.driver_status);
        }
    });
    s.at.emplace_back(12 * kS, [] { report_value("attempts_at_12s", gSdCardOpenAttempts); });
    s.at_end = [] {
        report_sd_state("end.");
        report_value("end.ssp_status", gJrwMediaStatus.SspStatus);
        report_value("end.last_status", gSdCardLastStatus);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);

    EXPECT_EQ(0, value("shown_logging_again"));
    EXPECT_EQ(SD_CARD_STATE_IO_ERROR, value("end.card"));
    EXPECT_EQ(SD_CARD_DETECTION_READ_ERROR, value("end.detection"));
    EXPECT_EQ(1, value("end.identity_valid"));
    EXPECT_EQ(JRW_MEDIA_STATE_IO_ERROR, value("end.media"));
    EXPECT_EQ(JRW_STATUS_IO_ERROR, value("end.jrw_status"));
    EXPECT_EQ(JRW_MEDIA_CONTENT_STORE_WRITE_REFUSED, value("end.content"));
    EXPECT_EQ(c.driver_status, value("end.ssp_status"));
    EXPECT_EQ(c.driver_status, value("end.last_status"));
    EXPECT_EQ(SYS_ERR_BIT_SD_CARD_SYSTEM, value("end.sys_errors") & SYS_ERR_BIT_SD_CARD_SYSTEM);
    EXPECT_EQ(0, value("end.eligible")); // initializing it would fail too
    EXPECT_EQ(value("attempts_at_12s"), value("end.attempts"));

    const std::vector<std::uint32_t> stored = expect_every_record_accounted(image, 20);
    EXPECT_EQ(static_cast<long long>(stored.size()), value("end.acknowledged"));
    if (c.how == Unwritable::ProtectedAtPowerOn) {
        EXPECT_EQ(0, value("shown_logging"));
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(20, value("end.dropped"));
    } else {
        EXPECT_GE(stored.size(), 5u); // the records before the card turned read-only
        EXPECT_LE(stored.size(), 8u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardThatTakesNoWrites,
    ::testing::Values(
        UnwritableCase{"ProtectedAtPowerOn", Unwritable::ProtectedAtPowerOn, SSP_ERR_CARD_WRITE_PROTECTED},
        UnwritableCase{"ProtectedMidRun", Unwritable::ProtectedMidRun, SSP_ERR_CARD_WRITE_PROTECTED},
        UnwritableCase{"WornOutMidRun", Unwritable::WornOutMidRun, 20}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

// After a failed write the card is taken back only once a write to it succeeds: a card whose write
// protection is switched off again, or whose writes work again while it stays in the slot, logs
// again; a worn-out card pulled and put back is tried and stays out.
using CardAction = void (*)(const std::string& image);

struct TakenBackCase {
    const char* name;
    CardAction fail;    // at 5 s
    CardAction change;  // at 12 s
    CardAction change2; // at 14 s, when there is one
    bool logs_again;
};

void PrintTo(const TakenBackCase& c, std::ostream* os) {
    *os << c.name;
}

class CardTakenBack : public SdServiceBoot, public ::testing::WithParamInterface<TakenBackCase> {};

TEST_P(CardTakenBack, OnlyWhenAWriteSucceeds) {
    const TakenBackCase c = GetParam();
    const std::string image = commissioned_card("card.img", 1);
    FirmwareScenario s;
    s.run_for = 30 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image); };
    s.extra_thread = [] { submit_and_watch(50, 50); };
    s.at.emplace_back(5 * kS + 3 * kMs, [c, image] { c.fail(image); });
    s.at.emplace_back(12 * kS, [c, image] { c.change(image); });
    if (c.change2 != nullptr) {
        s.at.emplace_back(14 * kS, [c, image] { c.change2(image); });
    }
    s.at.emplace_back(16 * kS, [] { report_value("attempts_at_16s", gSdCardOpenAttempts); });
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);

    const std::vector<std::uint32_t> stored = expect_every_record_accounted(image, 50);
    ASSERT_FALSE(stored.empty());
    if (c.logs_again) {
        EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
        EXPECT_EQ(0, value("end.sys_errors") & SYS_ERR_BIT_SD_CARD_SYSTEM);
        EXPECT_EQ(49u, stored.back());
    } else {
        EXPECT_EQ(SD_CARD_STATE_IO_ERROR, value("end.card"));
        EXPECT_EQ(0, value("shown_logging_again")); // not even between its detection and a record
        EXPECT_LT(stored.back(), 12u);
        EXPECT_EQ(value("attempts_at_16s"), value("end.attempts")); // held again after the retry
    }
}

sim::SdCard& card() {
    return sim::board().sd_card();
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardTakenBack,
    ::testing::Values(
        TakenBackCase{"ProtectionSwitchedOff", [](const std::string&) { card().set_write_protected(true); },
                      [](const std::string&) { card().set_write_protected(false); }, nullptr, true},
        TakenBackCase{"WritesWorkAgainInTheSlot",
                      [](const std::string&) { card().faults().worn_out_status = 20; },
                      [](const std::string&) { card().faults().worn_out_status = 0; }, nullptr, true},
        TakenBackCase{"WornOutCardPulledAndPutBack",
                      [](const std::string&) { card().faults().worn_out_status = 20; },
                      [](const std::string&) { card().remove(); },
                      [](const std::string& image) { card().insert(image); }, false}),
    [](const ::testing::TestParamInfo<TakenBackCase>& info) { return std::string(info.param.name); });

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
