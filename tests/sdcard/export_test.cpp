// Export staging over small commissioned cards, the service's functions called directly: the
// request and its refusals, the begin's checks, the scan's gap and acceptance tests, the staging
// limit, the progress word, and the USB Thread's publication calls.
#include <gtest/gtest.h>

#include "store/JrwTripleCircularInternal.h"
#include "tests/sdcard/chart_fixture.h"
#include "tests/sdcard/sd_service_unit.h"

namespace tlq::test {
namespace {

// Base time 100000 s before the unit's clock. Even the longest history here, 160 minutes or 9600
// s, ends well before now.
constexpr std::uint32_t kT0 = kUnitNow - 100000u;

class Export : public SdServiceUnit {
  protected:
    // The base set-up runs first, then SDRAM is started before the chart state is reset. Each test
    // then begins with no card and no chart data.
    void SetUp() override {
        SdServiceUnit::SetUp();
        start_sdram();
        reset_chart_state();
    }

    void commissioned_card() {
        commissioned_card_in_slot("card.img", 0x71);
        loadAllChartLogs(); // the retained start, as after start-up
        // Clearing the flag after the direct load means the tests start with no chart load
        // pending.
        gIsLoadNewChartLogs = 0;
    }
    // Appends periodic records one a minute from kT0; returns the sequence of the first.
    static std::uint64_t append_minutes(std::uint32_t count, std::uint32_t from = kT0) {
        // Appended records take consecutive sequences. Minute m gets first + m at kT0 + 60m, so
        // kT0 + 600 is first + 10.
        const std::uint64_t first = gJrwQualification.store.next_sequence;
        for (std::uint32_t m = 0; m < count; ++m) {
            // The second value cycles through seven steps, so neighbouring staged records differ
            // byte for byte. For example, minute 10 carries 30.3.
            append(log_record(STRT, from + 60u * m, 0, 37.0f, 30.0f + 0.1f * static_cast<float>(m % 7)));
        }
        return first;
    }
    // A nonzero `stored_time` stores the record under a time other than its payload's. The
    // acceptance test uses this to offset the store time by one second.
    static void append(const S_LogRecord& r, std::uint32_t stored_time = 0) {
        std::uint64_t sequence = 0;
        // ASSERT in a void helper returns only from the helper. The calling test goes on after a
        // failed append.
        ASSERT_EQ(JRW_STATUS_OK,
                  JrwLogQualificationAppend(&gJrwQualification,
                                            stored_time != 0 ? stored_time : r.JrwTimeStamp, r.Start,
                                            reinterpret_cast<const std::uint8_t*>(&r), sizeof(r), &sequence));
    }
    static S_JrwExportStatus status() {
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        return s;
    }
    // Sets the three globals the request reads, then returns the request id. A refused request
    // returns 0.
    static std::uint32_t request(std::uint32_t start, std::uint32_t end) {
        gStartTimeJrwSeconds = start;
        gEndTimeJrwSeconds = end;
        gEnteredStartTimeJrwSeconds = start;
        return SdCardRequestJrwCustomerExport();
    }
    // The SD Card Thread's begin and slices until the export leaves scanning; the slices taken.
    static std::uint32_t run_export() {
        // Runs the begin, then counts the slices until the state leaves scanning. For example, a
        // proof span of 160 takes 11 slices.
        beginJrwCustomerExport();
        std::uint32_t slices = 0;
        while (jrwExportScanning()) {
            serviceJrwCustomerExport();
            ++slices;
        }
        return slices;
    }
    static S_JrwExportStatus export_range(std::uint32_t start, std::uint32_t end) {
        // EXPECT rather than ASSERT, so a refused request still runs the begin and reports
        // whatever status is left.
        EXPECT_NE(0u, request(start, end));
        run_export();
        return status();
    }
    // Makes sequence `q` unreadable in every lane (its data blocks zeroed on the card).
    static void lose_sequence(std::uint64_t q) {
        // Zeroes one block per lane at segment block + 1 + 2 × (q − active_first_sequence). With q
        // = active_first + 3 that is the segment's block + 7. The ASSERT requires q to lie in each
        // lane's active segment.
        const jrw_tc_store& store = gJrwQualification.store;
        const std::uint8_t zeros[512] = {};
        for (std::uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            const jrw_tc_lane& l = store.lanes[lane];
            ASSERT_GE(q, l.active_first_sequence);
            const std::uint64_t block =
                tc_segment_block(&store, lane, l.active_segment) + 1u + 2u * (q - l.active_first_sequence);
            ASSERT_TRUE(card().poke(
                gJrwQualification.adapter.first_sector + static_cast<std::uint32_t>(block), zeros));
        }
    }
};

TEST_F(Export, RequestIdsSkipZeroAndANewRequestIsRefusedWhileOneIsUnderWay) {
    commissioned_card();
    append_minutes(40);
    // The counter is set to 0xFFFFFFFE, and the request returns 0xFFFFFFFF. After the finish, the
    // next id wraps past 0 to 1, since 0 is the refusal.
    gJrwExportNextRequestId = 0xFFFFFFFEu;
    EXPECT_EQ(0xFFFFFFFFu, request(kT0, kT0 + 600u));
    EXPECT_EQ(JRW_EXPORT_REQUESTED, status().State);
    EXPECT_EQ(0u, gGenericProgressPercent);
    EXPECT_EQ(1u, gIsNewUsbExportLogProcess);
    // A second request is refused in each of the three live states: requested, scanning and
    // staged.
    EXPECT_EQ(0u, request(kT0, kT0 + 60u)) << "requested";
    beginJrwCustomerExport();
    ASSERT_EQ(JRW_EXPORT_SCANNING, status().State);
    EXPECT_EQ(0u, request(kT0, kT0 + 60u)) << "scanning";
    while (jrwExportScanning()) {
        serviceJrwCustomerExport();
    }
    ASSERT_EQ(JRW_EXPORT_STAGED, status().State);
    const std::uint32_t staged = gNumLogRecordsInSdram;
    EXPECT_EQ(0u, request(kT0, kT0 + 60u)) << "staged";
    // The refused request leaves the staged records and the request id as they were.
    EXPECT_EQ(staged, gNumLogRecordsInSdram);
    EXPECT_EQ(JRW_EXPORT_STAGED, status().State);
    EXPECT_EQ(0xFFFFFFFFu, status().RequestId);
    // Finishing with status 0 and no metrics ends the staged export, so the next request is
    // accepted.
    SdCardFinishJrwExport(0, nullptr);
    EXPECT_EQ(1u, request(kT0, kT0 + 60u)) << "after 0xFFFFFFFF comes 1";
}

// A request made while no usable card is present does not hang the screen that waits for it: the
// loop ends it as a media failure.
TEST_F(Export, ARequestWithoutAUsableCardEndsAsAMediaFailure) {
    gSdCardState = SD_CARD_STATE_UNAVAILABLE;
    gJrwMediaStatus.State = JRW_MEDIA_STATE_IO_ERROR;
    const std::uint32_t id = request(kT0, kT0 + 600u);
    ASSERT_NE(0u, id);
    // One pass of the service loop turns the pending request into the media failure. This gives
    // progress 900 and clears the handoff and exporting flags.
    sdCardServicePass();
    const S_JrwExportStatus s = status();
    EXPECT_EQ(id, s.RequestId);
    EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
    EXPECT_EQ(JRW_EXPORT_REASON_JRW_MEDIA_IO, s.Reason);
    EXPECT_EQ(1u, s.JrwStatus);
    EXPECT_EQ(900u, gGenericProgressPercent);
    EXPECT_EQ(0u, gIsNewUsbExportLogProcess);
    EXPECT_EQ(0u, gIsExportingData);
}

TEST_F(Export, BeginChecksTheCardAndTheRange) {
    struct Case {
        const char* what;
        bool card;
        std::uint32_t start, end;
        E_JrwExportState state;
        E_JrwExportReason reason;
        std::uint32_t jrw_status;
        std::uint32_t progress;
    };
    // A staged export ends at progress 90 and a failed one at 900. A range with start equal to end
    // is not invalid and stages. So does a range with no records, which simply stages none.
    const Case cases[] = {
        {"no card", false, kT0, kT0 + 60u, JRW_EXPORT_FAILED, JRW_EXPORT_REASON_JRW_MEDIA_IO, 1, 900},
        {"start after end", true, kT0 + 61u, kT0 + 60u, JRW_EXPORT_FAILED, JRW_EXPORT_REASON_INVALID_REQUEST,
         2, 900},
        {"start equal to end", true, kT0 + 60u, kT0 + 60u, JRW_EXPORT_STAGED, JRW_EXPORT_REASON_NONE, 0, 90},
        {"nothing in the range", true, kT0 + 7200u, kT0 + 9000u, JRW_EXPORT_STAGED, JRW_EXPORT_REASON_NONE, 0,
         90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.card) {
            commissioned_card();
            append_minutes(30);
        }
        const S_JrwExportStatus s = export_range(c.start, c.end);
        EXPECT_EQ(c.state, s.State);
        EXPECT_EQ(c.reason, s.Reason);
        EXPECT_EQ(c.jrw_status, s.JrwStatus);
        EXPECT_EQ(c.progress, gGenericProgressPercent);
        // The requested and entered bounds are echoed into the status whether the export stages or
        // fails.
        EXPECT_EQ(c.start, s.RequestedStartTimestamp);
        EXPECT_EQ(c.end, s.RequestedEndTimestamp);
        EXPECT_EQ(c.start, s.EnteredStartTimestamp);
        EXPECT_EQ(c.state == JRW_EXPORT_STAGED ? 1u : 0u, gIsNewSaveLogRecordsFromSdToUsb);
        // Only a staged export holds the service, so it is finished before the next case. A failed
        // one needs no finish.
        if (c.state == JRW_EXPORT_STAGED) {
            SdCardFinishJrwExport(0, nullptr);
        }
    }
}

TEST_F(Export, StagesTheRecordsOfTheRangeWithTheirFigures) {
    commissioned_card();
    const std::uint64_t first = append_minutes(160);
    // The range is inclusive at both ends. Minutes 10 through 20 give 11 records, sequences first
    // + 10 to first + 20.
    const S_JrwExportStatus s = export_range(kT0 + 600u, kT0 + 1200u);
    ASSERT_EQ(JRW_EXPORT_STAGED, s.State);
    EXPECT_EQ(11u, s.RecordsSelected);
    EXPECT_EQ(11u, gNumLogRecordsInSdram);
    EXPECT_EQ(161u, s.RecordsScanned) << "the commissioning record and every periodic one of the segment";
    EXPECT_EQ(160u, s.RetainedRecords);
    EXPECT_EQ(kT0 + 600u, s.ActualFirstTimestamp);
    EXPECT_EQ(first + 10u, s.ActualFirstSequence);
    EXPECT_EQ(kT0 + 1200u, s.ActualLastTimestamp);
    EXPECT_EQ(first + 20u, s.ActualLastSequence);
    EXPECT_EQ(11u, s.HealthyRecords);
    EXPECT_EQ(1u, s.Complete);
    EXPECT_EQ(1u, s.RetainedBoundsValid);
    EXPECT_EQ(kT0, s.RetainedOldestTimestamp);
    EXPECT_EQ(1u, s.ProofFirstSequence);
    // The proof end is one past the last record's sequence. With 160 records the last is first +
    // 159, so the end is first + 160.
    EXPECT_EQ(first + 160u, s.ProofEndSequence);
    EXPECT_EQ(first + 160u, s.SnapshotEndSequence);
    EXPECT_EQ(gJrwQualification.store.media_generation, s.SnapshotMediaGeneration);
    for (std::uint32_t i = 0; i < 11; ++i) {
        const S_LogRecord expected =
            log_record(STRT, kT0 + 600u + 60u * i, 0, 37.0f, 30.0f + 0.1f * static_cast<float>((10 + i) % 7));
        EXPECT_EQ(0, std::memcmp(&expected, &gExportDataSdram[i], sizeof(expected))) << i;
    }
}

TEST_F(Export, ProgressFollowsTheProofSpanInSlicesOf16) {
    commissioned_card();
    append_minutes(159); // with the commissioning record: a proof span of 160
    ASSERT_NE(0u, request(kT0, kT0 + 600u));
    beginJrwCustomerExport();
    // Progress is 1 at the begin and 1 + 88 × scanned / span after each slice, rounded down. For
    // example, 16 of 160 gives 9.8, which becomes 9. It stays at or below 89 while scanning and
    // reaches 90 once staged.
    EXPECT_EQ(1u, gGenericProgressPercent);
    serviceJrwCustomerExport();
    EXPECT_EQ(9u, gGenericProgressPercent); // 1 + 88 x 16 / 160
    EXPECT_EQ(16u, status().RecordsScanned);
    std::uint32_t slices = 1;
    while (jrwExportScanning()) {
        EXPECT_LE(gGenericProgressPercent, 89u);
        serviceJrwCustomerExport();
        ++slices;
    }
    EXPECT_EQ(11u, slices);
    EXPECT_EQ(90u, gGenericProgressPercent);
}

// Records the range needs that the store cannot prove: exports fail hard where the chart passes over.
TEST_F(Export, ARecordOfTheRangeThatFailsTheAcceptanceTestFailsTheExport) {
    struct Case {
        const char* what;
        bool bad_end;
        std::uint32_t stored_time_shift;
    };
    for (const Case& c :
         {Case{"an end code that is not EndR", true, 0}, Case{"payload and store times differ", false, 1}}) {
        SCOPED_TRACE(c.what);
        commissioned_card();
        append_minutes(10);
        // The bad record at kT0 + 630 lies inside the range, between minute 10 and the second
        // batch starting at minute 11.
        S_LogRecord r = log_record(EVNT, kT0 + 630u, LOG_SYSTEM_EVENT_DOOR_OPEN, 37.0f, 30.0f);
        if (c.bad_end) {
            r.End = 0;
        }
        const std::uint64_t bad = gJrwQualification.store.next_sequence;
        append(r, r.JrwTimeStamp + c.stored_time_shift);
        append_minutes(10, kT0 + 660u);
        const S_JrwExportStatus s = export_range(kT0, kT0 + 1200u);
        EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
        EXPECT_EQ(JRW_EXPORT_REASON_RETAINED_DATA_GAP, s.Reason);
        EXPECT_EQ(5u, s.JrwStatus);
        // The failure names the bad record's own sequence, taken before it was appended.
        EXPECT_EQ(bad, s.FirstFailureSequence);
        EXPECT_EQ(900u, gGenericProgressPercent);
        EXPECT_EQ(0u, gIsNewSaveLogRecordsFromSdToUsb);
    }
}

// Sequences missing from the store fail the export only where they may hide a record of the
// range: between two records both before the start they cannot.
TEST_F(Export, AMissingSequenceFailsOnlyWhereItMayHideARecordOfTheRange) {
    commissioned_card();
    const std::uint64_t first = append_minutes(30);
    // Minute 5's neighbours, minutes 4 and 6, both lie before every range below. Minute 20's
    // neighbours are minute 19, before kT0 + 1260, and minute 21, at it.
    lose_sequence(first + 5u);  // between two records before the range
    lose_sequence(first + 20u); // between a record before the range and one inside it
    S_JrwExportStatus s = export_range(kT0 + 1260u, kT0 + 1500u);
    EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
    EXPECT_EQ(JRW_EXPORT_REASON_RETAINED_DATA_GAP, s.Reason);
    EXPECT_EQ(5u, s.JrwStatus);
    // Only the gap at first + 20 counts toward the range, so the gap count is 1.
    EXPECT_EQ(first + 20u, s.FirstFailureSequence);
    EXPECT_EQ(1u, s.RequestedRangeGaps);

    // Minutes 22 to 24 give 3 records. Both gaps' neighbours lie before kT0 + 1320.
    s = export_range(kT0 + 1320u, kT0 + 1440u);
    EXPECT_EQ(JRW_EXPORT_STAGED, s.State) << "both gaps lie before the range";
    EXPECT_EQ(3u, s.RecordsSelected);
    SdCardFinishJrwExport(0, nullptr);
    // Minutes 10 to 18 give 9 records. The gap at 5 lies wholly before the range and the gap at 20
    // wholly after it.
    s = export_range(kT0 + 600u, kT0 + 1080u);
    EXPECT_EQ(JRW_EXPORT_STAGED, s.State) << s.Reason;
    EXPECT_EQ(9u, s.RecordsSelected);
    SdCardFinishJrwExport(0, nullptr);
}

TEST_F(Export, TheStagingLimitFailsTheExportAtTheFirstRecordBeyondIt) {
    commissioned_card();
    const std::uint64_t first = append_minutes(12);
    jrwExportSetStagingLimit(6);
    // Minutes 0 to 5 are exactly 6 records, which is at the limit. Widening the range by one
    // minute adds a seventh record, sequence first + 6, which fails.
    S_JrwExportStatus s = export_range(kT0, kT0 + 300u);
    EXPECT_EQ(JRW_EXPORT_STAGED, s.State);
    EXPECT_EQ(6u, s.RecordsSelected);
    SdCardFinishJrwExport(0, nullptr);
    s = export_range(kT0, kT0 + 360u);
    EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
    EXPECT_EQ(JRW_EXPORT_REASON_EXPORT_CAPACITY, s.Reason);
    EXPECT_EQ(2u, s.JrwStatus);
    EXPECT_EQ(first + 6u, s.FirstFailureSequence);
}

TEST_F(Export, AReinitializedCardEndsTheScan) {
    commissioned_card();
    append_minutes(100);
    ASSERT_NE(0u, request(kT0, kT0 + 6000u));
    beginJrwCustomerExport();
    // One slice scans sequences 1 to 16. Then the card is reinitialized in the test's own thread,
    // before the next slice.
    serviceJrwCustomerExport();
    ASSERT_EQ(JRW_EXPORT_SCANNING, status().State);
    ASSERT_EQ(0u, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    takeJrwOperatorInitializationRequest();
    initializeJrwWholeCard();
    ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
    serviceJrwCustomerExport();
    const S_JrwExportStatus s = status();
    EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
    EXPECT_EQ(JRW_EXPORT_REASON_RETAINED_DATA_GAP, s.Reason);
    EXPECT_EQ(5u, s.JrwStatus);
    // The next slice's first sequence, 17, is the one the reinitialized card can no longer prove.
    EXPECT_EQ(17u, s.FirstFailureSequence);
}

TEST_F(Export, TheUsbThreadReportsOnlyOnAStagedExport) {
    commissioned_card();
    append_minutes(20);
    // With no staged export, start and finish of a publication are ignored and the state stays
    // idle.
    SdCardStartJrwUsbPublication();
    SdCardFinishJrwExport(0, nullptr);
    EXPECT_EQ(JRW_EXPORT_IDLE, status().State);
    ASSERT_EQ(JRW_EXPORT_STAGED, export_range(kT0, kT0 + 600u).State);
    SdCardStartJrwUsbPublication();
    EXPECT_EQ(1u, status().UsbTimingValid);
    SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_TEMP_CREATE, 0);
    SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_CONTENT_WRITE, 10);
    SdCardUpdateJrwUsbPublication(JRW_EXPORT_USB_PHASE_FILE_CLOSE, 4);
    S_JrwExportStatus s = status();
    EXPECT_EQ(JRW_EXPORT_USB_PHASE_FILE_CLOSE, s.UsbPhase);
    EXPECT_EQ(4u, s.UsbStatus);
    // The phase and status follow the latest update, while the first failure keeps the first
    // nonzero status. In the sequence 0, 10, 4, that keeps 10.
    EXPECT_EQ(10u, s.FirstUsbFailureStatus);
    S_JrwUsbPublicationMetrics metrics{};
    metrics.FileWriteCalls = 3;
    metrics.BufferCapacity = 131072;
    SdCardFinishJrwExport(10, &metrics);
    s = status();
    EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
    EXPECT_EQ(JRW_EXPORT_REASON_USB_IO, s.Reason);
    EXPECT_EQ(0u, s.Published);
    EXPECT_EQ(10u, s.FirstUsbFailureStatus);
    EXPECT_EQ(3u, s.UsbMetrics.FileWriteCalls);
    // A second finish does not change an export that has already ended.
    SdCardFinishJrwExport(0, nullptr);
    EXPECT_EQ(JRW_EXPORT_FAILED, status().State) << "a finished export stays as it ended";

    // A failed export needs no finish before the next request is accepted.
    ASSERT_EQ(JRW_EXPORT_STAGED, export_range(kT0, kT0 + 600u).State);
    SdCardStartJrwUsbPublication();
    SdCardFinishJrwExport(0, nullptr);
    s = status();
    EXPECT_EQ(JRW_EXPORT_PUBLISHED, s.State);
    EXPECT_EQ(1u, s.Published);
    EXPECT_EQ(JRW_EXPORT_USB_PHASE_COMPLETE, s.UsbPhase);
    EXPECT_EQ(JRW_EXPORT_REASON_NONE, s.Reason);
}

TEST_F(Export, GapRelevanceFollowsTheNeighboursOfTheGap) {
    commissioned_card();
    // A commissioned card with no appended records still stages. This sets the requested range to
    // [1000, 2000] for the checks below.
    ASSERT_EQ(JRW_EXPORT_STAGED, export_range(1000u, 2000u).State); // sets the range [1000, 2000]
    struct Case {
        bool has_previous;
        std::uint64_t previous;
        bool has_current;
        std::uint64_t current;
        bool affects;
    };
    // A gap is ignored only when both known neighbours lie before 1000 or both lie after 2000. A
    // missing previous counts as before the range and a missing current as after it. {3000, 500}
    // straddles the range and affects it.
    const Case cases[] = {
        {false, 0, false, 0, false},     {false, 0, true, 999, false},   {false, 0, true, 1000, true},
        {true, 2000, false, 0, true},    {true, 2001, false, 0, false},  {true, 500, true, 999, false},
        {true, 500, true, 1000, true},   {true, 1500, true, 1600, true}, {true, 2500, true, 1999, true},
        {true, 2001, true, 3000, false}, {true, 3000, true, 500, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.affects,
                  jrwExportGapMayAffectRequestedRange(c.has_previous, c.previous, c.has_current, c.current))
            << c.has_previous << " " << c.previous << " " << c.has_current << " " << c.current;
    }
    // Gap counts saturate: 2^32 reports 0xFFFFFFFF, while smaller counts pass through unchanged.
    EXPECT_EQ(0xFFFFFFFFu, jrwExportGapCount(0x100000000ull));
    EXPECT_EQ(7u, jrwExportGapCount(7u));
}

} // namespace
} // namespace tlq::test
