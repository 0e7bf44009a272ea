// The SD card service in the whole firmware on the simulated board: a blank card is detected and
// identified, commissioned on the operator's request, and from then on every record submitted
// reaches the store in order; the card image, read afterwards by the store's own reader in the
// test's process, holds exactly the commissioning record and the submitted records.
#include <gtest/gtest.h>

#include <vector>

#include "sd_service_fixture.h"

namespace {

using namespace tlq::test;

constexpr std::uint32_t kSerial = 0x00C0FFEE;
constexpr std::uint32_t kTestRecords = 40;

// The scenario of the operator and of an event source: wait for the service, ask for the
// initialization, then submit records two a second while the control thread adds its own.
void operator_and_events() {
    // A blank card is probed again about every 1.1 s; between probes it may be initialized.
    wait_until(
        [] { return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0 && SdCardJrwInitializationEligible(); });
    report_sd_state("before.");
    report_value("requested_at", gSeconds2017);
    report_value("wrong_word", SdCardRequestJrwInitialization(0x12345678u));
    report_value("request", SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    report_value("again", SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    wait_until([] { return gGenericProgressPercent >= 900; });
    // The terminal state follows the progress word after the chart window's rebuild.
    wait_until([] {
        S_JrwInitializationStatus init;
        SdCardGetJrwInitializationStatus(&init);
        return init.State == JRW_INITIALIZATION_COMPLETED || init.State == JRW_INITIALIZATION_FAILED;
    });
    report_value("commissioned_at", gSeconds2017);
    report_sd_state("after.");
    complete_startup_by_hand();
    std::uint32_t refused = 0;
    for (std::uint32_t i = 0; i < kTestRecords; ++i) {
        const S_LogRecord r = test_record(i);
        refused += SdCardSubmitLogRecord(&r) != TX_SUCCESS ? 1 : 0;
        tx_thread_sleep(50);
    }
    report_value("refused", refused);
}

TEST_F(SdServiceBoot, BlankCardIsIdentifiedCommissionedOnRequestAndStoresEveryRecordInOrder) {
    const std::string image = blank_card("blank.img", kSerial);
    FirmwareScenario s;
    s.run_for = 200 * kS;
    s.before_start = [image] { sim::board().sd_card().insert(image, sd_card_properties(kSerial)); };
    s.extra_thread = operator_and_events;
    s.at_end = [] { report_sd_state("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);

    // Detected as a card with nothing on it, identified from its CID as the model made it.
    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("before.card"));
    EXPECT_EQ(SD_CARD_DETECTION_NEEDS_INITIALIZATION, value("before.detection"));
    EXPECT_EQ(JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN, value("before.media"));
    EXPECT_EQ(JRW_MEDIA_CONTENT_NOTHING_RECOGNISED, value("before.content"));
    EXPECT_EQ(0, value("before.holds_store"));
    EXPECT_EQ(1, value("before.identity"));
    EXPECT_EQ(kSerial, value("before.serial"));
    EXPECT_EQ(1, value("before.eligible"));
    // The request: a wrong confirmation word is refused as an invalid argument; the first request
    // is taken and a second one, while it is armed, refused.
    EXPECT_EQ(SD_CARD_REQUEST_INVALID_ARGUMENT, value("wrong_word"));
    EXPECT_EQ(SD_CARD_REQUEST_ACCEPTED, value("request"));
    EXPECT_EQ(SD_CARD_REQUEST_REFUSED, value("again"));
    // Commissioned and proven.
    EXPECT_EQ(1000, value("after.percent"));
    EXPECT_EQ(JRW_INIT_PHASE_COMPLETE, value("after.step"));
    EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("after.card"));
    EXPECT_EQ(SD_CARD_DETECTION_READY, value("after.detection"));
    EXPECT_EQ(JRW_MEDIA_STATE_JRW_READY, value("after.media"));
    EXPECT_EQ(JRW_MEDIA_CONTENT_STORE, value("after.content"));
    EXPECT_EQ(1, value("after.acknowledged"));
    EXPECT_EQ(JRW_INITIALIZATION_COMPLETED, value("after.init_state"));
    EXPECT_EQ(JRW_INITIALIZATION_TERMINAL_ALL, value("after.init_proof"));
    // Every record the queue took was stored: nothing dropped, nothing left.
    EXPECT_EQ(0, value("refused"));
    EXPECT_EQ(0, value("end.dropped"));
    const long long queued = value("end.queued");
    EXPECT_EQ(queued, value("end.completed"));
    EXPECT_EQ(queued, value("end.acknowledged")); // appends since the commissioning reopened the store
    EXPECT_EQ(0, value("end.sys_errors") & SYS_ERR_BIT_SD_CARD_SYSTEM);

    // The image, read by the store's reader: the commissioning record, then exactly the queued
    // records in the order they were submitted.
    std::vector<StoredRecord> stored;
    ASSERT_EQ(JRW_STATUS_OK, read_store(image, stored));
    ASSERT_EQ(static_cast<std::size_t>(queued + 1), stored.size());
    EXPECT_EQ(JRW_COMMISSIONING_RECORD_TYPE, stored[0].type);
    // Stamped with the time of the commissioning, which the code's CPU time may carry over a
    // second boundary.
    EXPECT_LE(static_cast<std::uint64_t>(value("requested_at")), stored[0].timestamp);
    EXPECT_GE(static_cast<std::uint64_t>(value("commissioned_at")), stored[0].timestamp);
    EXPECT_EQ(std::vector<std::uint8_t>(gJrwCommissioningPayload,
                                        gJrwCommissioningPayload + JRW_COMMISSIONING_PAYLOAD_LENGTH),
              stored[0].payload);
    std::uint32_t next_test = 0;
    std::uint64_t last_minute = 0;
    std::uint32_t periodic = 0;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        const StoredRecord& r = stored[i];
        ASSERT_EQ(i + 1, r.sequence);
        ASSERT_EQ(sizeof(S_LogRecord), r.payload.size());
        S_LogRecord record;
        std::memcpy(&record, r.payload.data(), sizeof(record));
        EXPECT_EQ(record.Start, r.type);
        EXPECT_EQ(record.JrwTimeStamp, r.timestamp);
        if (record.Start == EVNT) {
            const S_LogRecord expected = test_record(next_test++);
            EXPECT_EQ(0, std::memcmp(&expected, &record, sizeof(record)));
        } else {
            EXPECT_EQ(STRT, record.Start);
            EXPECT_EQ(0u, record.JrwTimeStamp % 60);
            EXPECT_GT(record.JrwTimeStamp, last_minute);
            last_minute = record.JrwTimeStamp;
            ++periodic;
        }
    }
    EXPECT_EQ(kTestRecords, next_test);
    EXPECT_GE(periodic, 2u);
}

} // namespace
