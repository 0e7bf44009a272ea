// Exports from a card holding 99 days of history: a table of ranges, each with the state, the
// reason and the records it ends with, and the staged records compared with those read from the
// card by the store's own reader.
#include <gtest/gtest.h>

#include <map>

#include "store/JrwTripleCircularInternal.h"
#include "tests/sdcard/chart_fixture.h"
#include "tests/sdcard/history_card.h"
#include "tests/sdcard/sd_service_unit.h"
#include "tests/support/temp_dir.h"

namespace tlq::test {
namespace {

// Day arithmetic for the history card; day_at counts whole days from history::kFirst and adds
// seconds into that day.
constexpr std::uint32_t kHour = 3600u;
constexpr std::uint32_t kDay = 86400u;

std::uint32_t day_at(std::uint32_t day, std::uint32_t seconds) {
    return history::kFirst + day * kDay + seconds;
}

// The card's records are read once and kept in a function-local static, shared by every test in
// this file.
const history::Content& content() {
    static const history::Content c = history::read_card(history::card());
    return c;
}

// The log records of the card's visible window with a time in [start, end], in store order.
std::vector<S_LogRecord> expected_records(std::uint32_t start, std::uint32_t end) {
    std::vector<S_LogRecord> out;
    for (const history::Numbered& n : history::log_records(content().records, content().visible_first)) {
        if (n.record.JrwTimeStamp >= start && n.record.JrwTimeStamp <= end) {
            out.push_back(n.record);
        }
    }
    return out;
}

class ExportHistory : public SdServiceUnit {
  protected:
    // The card the test exports from.
    virtual std::string image() { return history::card(); }

    // The clock is set to the card's newest time, and the probe must classify the card before the
    // rebuild and full load run. The load records the oldest retained record, which the export
    // checks ranges against.
    void SetUp() override {
        SdServiceUnit::SetUp();
        start_sdram();
        reset_chart_state();
        gSeconds2017 = history::kEnd;
        ASSERT_TRUE(card().insert(image()));
        detectAndClassifySdCard();
        ASSERT_EQ(static_cast<std::uint32_t>(SD_CARD_STATE_RAW_JRW), gSdCardState);
        powerOnInitChartRecords();
        loadAllChartLogs(); // finds the oldest retained record, as after start-up
        gIsLoadNewChartLogs = 0;
    }

    // The request must be accepted (non-zero) before the export begins. The loop then services it
    // until scanning stops, and the status is read only after that.
    static S_JrwExportStatus run(std::uint32_t start, std::uint32_t end) {
        gStartTimeJrwSeconds = start;
        gEndTimeJrwSeconds = end;
        gEnteredStartTimeJrwSeconds = start;
        EXPECT_NE(0u, SdCardRequestJrwCustomerExport());
        beginJrwCustomerExport();
        while (jrwExportScanning()) {
            serviceJrwCustomerExport();
        }
        S_JrwExportStatus s;
        SdCardGetJrwExportStatus(&s);
        return s;
    }

    // Every copy of every record in the proof span of [start, end] becomes unreadable.
    static void make_unreadable(std::uint32_t start, std::uint32_t end) {
        jrw_tc_store* store = &gJrwQualification.store;
        jrw_tc_range_plan plan;
        ASSERT_EQ(JRW_STATUS_OK, JrwTripleCircularPlanRange(store, start, end, &plan));
        ASSERT_GT(plan.proof_records, 0u);
        for (std::uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            for (const jrw_tc_range_entry& e : store->range_index[lane]) {
                const std::uint64_t first = tc_range_entry_first_sequence(&e);
                for (std::uint32_t k = 0; k < e.records; ++k) {
                    if (first + k < plan.proof_first_sequence || first + k >= plan.proof_end_sequence) {
                        continue;
                    }
                    const std::uint64_t block = tc_segment_block(store, lane, e.segment) + 1u + 2u * k;
                    for (std::uint64_t b = block; b < block + 2u; ++b) {
                        card().faults().read[gJrwQualification.adapter.first_sector +
                                             static_cast<std::uint32_t>(b)] = sim::SdCard::SectorFault{20, 0};
                    }
                }
            }
        }
    }
};

// A copy of the card on which one periodic record is lost: both blocks of it zeroed in every lane,
// so the store's reader passes over its sequence.
class ExportHistoryLostRecord : public ExportHistory {
  protected:
    // Works on a copy in a temporary directory so zeroing blocks leaves the shared card image
    // unchanged.
    std::string image() override { return history::copy_card(dir_.path()); }

    // Loses the periodic record of time `t`; its sequence.
    static std::uint64_t lose_record_at(std::uint32_t t) {
        std::uint64_t q = 0;
        for (const history::Numbered& n : history::log_records(content().records, content().visible_first)) {
            if (n.record.JrwTimeStamp == t && n.record.Start == STRT) {
                q = n.sequence;
            }
        }
        EXPECT_NE(0u, q);
        const jrw_tc_store* store = &gJrwQualification.store;
        const std::uint8_t zeros[512] = {};
        std::uint32_t lanes = 0;
        for (std::uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
            for (const jrw_tc_range_entry& e : store->range_index[lane]) {
                const std::uint64_t first = tc_range_entry_first_sequence(&e);
                if (e.records == 0 || q < first || q >= first + e.records) {
                    continue;
                }
                const std::uint64_t block = tc_segment_block(store, lane, e.segment) + 1u + 2u * (q - first);
                for (std::uint64_t b = block; b < block + 2u; ++b) {
                    EXPECT_TRUE(card().poke(
                        gJrwQualification.adapter.first_sector + static_cast<std::uint32_t>(b), zeros));
                }
                ++lanes;
            }
        }
        EXPECT_EQ(JRW_TC_LANES, lanes);
        return q;
    }

    TempDir dir_;
};

// jrw_status is the numeric store status the export reports; `unreadable` faults the case's proof
// span before the run.
struct RangeCase {
    const char* what;
    std::uint32_t start;
    std::uint32_t end;
    E_JrwExportState state;
    E_JrwExportReason reason;
    std::uint32_t jrw_status;
    bool unreadable;
};

TEST_F(ExportHistory, RangesEndAsTheirRecordsAllow) {
    const RangeCase cases[] = {
        {"inside a day", day_at(95, 10 * kHour), day_at(95, 16 * kHour), JRW_EXPORT_STAGED,
         JRW_EXPORT_REASON_NONE, 0, false},
        {"across minutes without a record", day_at(97, 11 * kHour), day_at(97, 11 * kHour + 1800u),
         JRW_EXPORT_STAGED, JRW_EXPORT_REASON_NONE, 0, false},
        {"across a power-off", day_at(94, 13 * kHour), day_at(94, 17 * kHour), JRW_EXPORT_STAGED,
         JRW_EXPORT_REASON_NONE, 0, false},
        {"across a power-off over midnight", day_at(85, 22 * kHour), day_at(86, 3 * kHour), JRW_EXPORT_STAGED,
         JRW_EXPORT_REASON_NONE, 0, false},
        {"across a clock set back", day_at(80, 9 * kHour), day_at(80, 13 * kHour), JRW_EXPORT_STAGED,
         JRW_EXPORT_REASON_NONE, 0, false},
        {"across a segment retired by a write failure", history::kRetiredAt - 2u * kHour,
         history::kRetiredAt + 2u * kHour, JRW_EXPORT_STAGED, JRW_EXPORT_REASON_NONE, 0, false},
        {"90 days up to the newest record", history::kEnd - 90u * kDay, history::kEnd, JRW_EXPORT_STAGED,
         JRW_EXPORT_REASON_NONE, 0, false},
        {"beyond the oldest retained record", day_at(1, 0), day_at(5, 0), JRW_EXPORT_FAILED,
         JRW_EXPORT_REASON_RANGE_NOT_RETAINED, 2, false},
        {"a proof span that cannot be read", day_at(93, 2 * kHour), day_at(93, 3 * kHour), JRW_EXPORT_FAILED,
         JRW_EXPORT_REASON_JRW_MEDIA_IO, 3, true},
    };
    // Faults are cleared first so an unreadable case cannot affect the cases after it.
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        card().faults() = {};
        if (c.unreadable) {
            make_unreadable(c.start, c.end);
        }
        const S_JrwExportStatus s = run(c.start, c.end);
        EXPECT_EQ(c.state, s.State);
        EXPECT_EQ(c.reason, s.Reason);
        EXPECT_EQ(c.jrw_status, s.JrwStatus);
        // A staged export must hold exactly the expected records byte for byte, all healthy and
        // gapless, with progress at 90 and the USB save flag set. Finishing releases it before the
        // next case.
        if (c.state == JRW_EXPORT_STAGED) {
            const std::vector<S_LogRecord> expected = expected_records(c.start, c.end);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(expected.size(), s.RecordsSelected);
            ASSERT_EQ(expected.size(), gNumLogRecordsInSdram);
            EXPECT_EQ(
                0, std::memcmp(expected.data(), &gExportDataSdram[0], expected.size() * sizeof(S_LogRecord)));
            EXPECT_EQ(s.RecordsSelected, s.HealthyRecords);
            EXPECT_EQ(0u, s.SnapshotGaps);
            EXPECT_EQ(90u, gGenericProgressPercent);
            EXPECT_EQ(1u, gIsNewSaveLogRecordsFromSdToUsb);
            SdCardFinishJrwExport(0, nullptr);
        } else {
            EXPECT_EQ(0u, s.RecordsSelected);
            EXPECT_EQ(0u, gIsNewSaveLogRecordsFromSdToUsb);
            // In failed cases nothing is selected; progress ends at 901 for status 3 (media I/O)
            // and 900 for the others.
            EXPECT_EQ(c.jrw_status == 3 ? 901u : 900u, gGenericProgressPercent);
        }
    }
}

// A sequence missing on the card fails exactly the ranges whose records it may hide: those that
// hold it or start between its neighbours; ranges that end before its predecessor or start after
// its successor scan past it and stage.
TEST_F(ExportHistoryLostRecord, ALostRecordFailsTheRangesItMayHide) {
    // Every range below is checked to have a proof span containing the lost sequence, so the
    // staged cases do meet the gap and still succeed.
    const std::uint32_t t = day_at(95, 6 * kHour);
    const std::uint64_t q = lose_record_at(t);
    struct Case {
        const char* what;
        std::uint32_t start, end;
        bool staged;
    } cases[] = {
        {"a range holding it", t - 1800u, t + 1800u, false},
        {"a range starting between its neighbours", t - 30u, t + 1800u, false},
        {"a range ending between its neighbours", t - 1800u, t + 30u, false},
        {"a range starting after its successor", t + 61u, t + 3600u, true},
        {"a range ending before its predecessor", t - 3600u, t - 61u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const S_JrwExportStatus s = run(c.start, c.end);
        ASSERT_LE(s.ProofFirstSequence, q);
        ASSERT_GT(s.ProofEndSequence, q) << "the scan meets the lost sequence";
        if (c.staged) {
            EXPECT_EQ(JRW_EXPORT_STAGED, s.State);
            const std::vector<S_LogRecord> expected = expected_records(c.start, c.end);
            ASSERT_EQ(expected.size(), gNumLogRecordsInSdram);
            EXPECT_EQ(
                0, std::memcmp(expected.data(), &gExportDataSdram[0], expected.size() * sizeof(S_LogRecord)));
            EXPECT_EQ(0u, s.RequestedRangeGaps);
            SdCardFinishJrwExport(0, nullptr);
        } else {
            // Failed cases name the lost sequence as the first failure and count one gap in the
            // requested range.
            EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
            EXPECT_EQ(JRW_EXPORT_REASON_RETAINED_DATA_GAP, s.Reason);
            EXPECT_EQ(5u, s.JrwStatus);
            EXPECT_EQ(q, s.FirstFailureSequence);
            EXPECT_EQ(1u, s.RequestedRangeGaps);
            EXPECT_EQ(900u, gGenericProgressPercent);
        }
    }
}

// The load's oldest retained record is the first visible record on the card. One second earlier
// fails as not retained, naming that record's sequence, while starting exactly at it stages from
// that sequence.
TEST_F(ExportHistory, TheOldestRetainedRecordBoundsTheRange) {
    S_JrwChartCacheStatus chart;
    SdCardGetJrwChartCacheStatus(&chart);
    ASSERT_EQ(1u, chart.RetainedBoundsValid);
    const std::vector<history::Numbered> visible =
        history::log_records(content().records, content().visible_first);
    EXPECT_EQ(visible.front().record.JrwTimeStamp, chart.RetainedOldestTimestamp);

    S_JrwExportStatus s = run(chart.RetainedOldestTimestamp - 1u, chart.RetainedOldestTimestamp + kHour);
    EXPECT_EQ(JRW_EXPORT_FAILED, s.State);
    EXPECT_EQ(JRW_EXPORT_REASON_RANGE_NOT_RETAINED, s.Reason);
    EXPECT_EQ(chart.RetainedOldestSequence, s.FirstFailureSequence);
    s = run(chart.RetainedOldestTimestamp, chart.RetainedOldestTimestamp + kHour);
    EXPECT_EQ(JRW_EXPORT_STAGED, s.State);
    EXPECT_EQ(chart.RetainedOldestSequence, s.ActualFirstSequence);
    EXPECT_EQ(expected_records(chart.RetainedOldestTimestamp, chart.RetainedOldestTimestamp + kHour).size(),
              s.RecordsSelected);
}

// The history card must have retired at least one segment in history::kRetiredLane, while lane 0
// has none.
TEST_F(ExportHistory, TheCardRetiredASegmentOfLaneOne) {
    const jrw_tc_store& store = gJrwQualification.store;
    EXPECT_GT(store.lanes[history::kRetiredLane].retired_segments, 0u);
    EXPECT_EQ(0u, store.lanes[0].retired_segments);
}

} // namespace
} // namespace tlq::test
