// The export-history fixtures (service 469) on a FAT16 card in memory, driven through the ready-FAT
// branch's passes with the command word a test writes: the year's window of hour files generated
// (an hour skipped when either mirror's file exists), the delete that takes only files whose first
// record carries the fixture's signature with their hour's time, the trims that keep exactly the
// last 90 or 89 days, the flush every 24 hours and the end of a run. The files are read back and
// listed with mtools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/AppVariables.h"
#include "legacy/SdRetiredServices.h"
#include "tests/legacy/legacy_fixture.h"
#include "tests/legacy/retired_card.h"

namespace tlq::test {
namespace {

// 2026-07-23 12:00:37 UTC: the year's window ends at 12:00 and starts 365 days earlier, at
// 2025-07-23 12:00 (hour 0).
constexpr std::uint32_t kFixtureNow = 301579237u;
constexpr std::uint32_t kWindowEnd = 301579200u;
constexpr std::uint32_t kWindowStart = 270043200u;
constexpr std::uint32_t kSystemWord = 0x5u; // the live equipment bits the records carry

constexpr std::uint32_t hour_start(std::uint32_t hour) {
    return kWindowStart + 3600u * hour;
}

// Hours of the window by their files' names (both mirrors).
struct Hour {
    std::uint32_t index;
    const char* a;
    const char* b;
};
constexpr Hour kFirst{0, "/2025A/203_12.kvg", "/2025B/203_12.kvg"};
constexpr Hour kSecond{1, "/2025A/203_13.kvg", "/2025B/203_13.kvg"};
constexpr Hour kThird{2, "/2025A/203_14.kvg", "/2025B/203_14.kvg"};
constexpr Hour kFourth{3, "/2025A/203_15.kvg", "/2025B/203_15.kvg"};
constexpr Hour kLastOf2025{3875, "/2025A/364_23.kvg", "/2025B/364_23.kvg"};
constexpr Hour kFirstOf2026{3876, "/2026A/000_00.kvg", "/2026B/000_00.kvg"};
// 2026-04-24 11:00 and 12:00: the last hour before and the first of the last 90 days.
constexpr Hour kBefore90Days{6599, "/2026A/113_11.kvg", "/2026B/113_11.kvg"};
constexpr Hour kFirstOf90Days{6600, "/2026A/113_12.kvg", "/2026B/113_12.kvg"};
// 2026-04-25 11:00 and 12:00: the same for the last 89 days.
constexpr Hour kBefore89Days{6623, "/2026A/114_11.kvg", "/2026B/114_11.kvg"};
constexpr Hour kFirstOf89Days{6624, "/2026A/114_12.kvg", "/2026B/114_12.kvg"};
constexpr Hour kPenultimate{8758, "/2026A/203_10.kvg", "/2026B/203_10.kvg"};
constexpr Hour kLast{8759, "/2026A/203_11.kvg", "/2026B/203_11.kvg"};

std::string card_path(const char* mtools_path) {
    std::string p(mtools_path);
    for (char& c : p) {
        c = c == '/' ? '\\' : c;
    }
    return p;
}

float float_at(const std::string& b, std::size_t at) {
    float f;
    std::memcpy(&f, b.data() + at, sizeof(f));
    return f;
}
std::uint32_t word_at(const std::string& b, std::size_t at) {
    std::uint32_t w;
    std::memcpy(&w, b.data() + at, sizeof(w));
    return w;
}

// The fixture's 60 records of `hour`, as the record layout puts them on the card: a record a
// minute from the hour's start, set point 20.0, humidity set point 50.0, the readings moving in
// steps of 0.1 with the sequence, and the signature (magic, sequence, its complement).
void expect_fixture_hour(const std::string& bytes, std::uint32_t hour) {
    ASSERT_EQ(60u * 64u, bytes.size());
    for (std::uint32_t m = 0; m < 60; ++m) {
        SCOPED_TRACE(m);
        const std::string r = bytes.substr(64u * m, 64u);
        const std::uint32_t s = hour * 60u + m;
        EXPECT_EQ(0x53747274u, word_at(r, 0)); // "Strt"
        EXPECT_EQ(hour_start(hour) + 60u * m, word_at(r, 4));
        EXPECT_EQ(0x41A00000u, word_at(r, 8)); // 20.0
        EXPECT_NEAR(20.0 + (static_cast<int>(s % 21u) - 10) / 10.0, float_at(r, 12), 1e-5);
        EXPECT_EQ(0x42480000u, word_at(r, 16)); // 50.0
        EXPECT_NEAR(50.0 + (static_cast<int>(s % 11u) - 5) / 10.0, float_at(r, 20), 1e-5);
        EXPECT_EQ(std::string(16, '\0'), r.substr(24, 16)) << "no CO2 or O2";
        EXPECT_EQ(0u, word_at(r, 40));
        EXPECT_EQ(kSystemWord, word_at(r, 44));
        EXPECT_EQ(SD_EXPORT_FIXTURE_MAGIC, word_at(r, 48));
        EXPECT_EQ(s, word_at(r, 52));
        EXPECT_EQ(~s, word_at(r, 56));
        EXPECT_EQ(0x456E6452u, word_at(r, 60)); // "EndR"
    }
}

class ExportFixture : public LegacyCard {
  protected:
    void SetUp() override {
        LegacyCard::SetUp();
        gSeconds2017 = kFixtureNow;
        gCurrentSystemConfig = kSystemWord;
        std::memset(&gSdEvaluatorStatus, 0, sizeof(gSdEvaluatorStatus));
        std::memset(&gSdContinuousStatus, 0, sizeof(gSdContinuousStatus));
        std::memset(&gSdExportFixtureStatus, 0, sizeof(gSdExportFixtureStatus));
        gSdEvaluatorStopRequested = false;
        gSdExportFixtureCommand = 0;
    }

    // The command word written and the pass that takes it.
    void command(E_SdExportFixtureAction action) {
        gSdExportFixtureCommand = action;
        ASSERT_TRUE(sdExportFixtureWantsPass());
        serviceSdRetiredFatCardWork();
        ASSERT_EQ(0u, gSdExportFixtureCommand) << "taken";
        ASSERT_EQ(0u, gSdExportFixtureStatus.CurrentHour);
    }
    static bool ended() {
        const std::uint8_t state = gSdExportFixtureStatus.State;
        return state != SD_EXPORT_FIXTURE_GENERATING && state != SD_EXPORT_FIXTURE_DELETING;
    }
    std::uint64_t free_bytes() {
        ULONG64 bytes = 0;
        EXPECT_EQ(FX_SUCCESS, fx_media_extended_space_available(volume_.media(), &bytes));
        return bytes;
    }

    // Records of `hour` with the fixture's signature (the readings do not matter to a delete).
    static std::vector<S_LogRecord> signed_records(std::uint32_t hour) {
        std::vector<S_LogRecord> records(60);
        for (std::uint32_t m = 0; m < 60; ++m) {
            const std::uint32_t s = hour * 60u + m;
            records[m] = log_record(hour_start(hour) + 60u * m);
            records[m].Spares[0] = SD_EXPORT_FIXTURE_MAGIC;
            records[m].Spares[1] = s;
            records[m].Spares[2] = ~s;
        }
        return records;
    }
    // The fixture's files of `hour` on the card (both mirrors).
    void put_fixture_hour(const Hour& hour) {
        put_hour_file(card_path(hour.a), signed_records(hour.index));
        put_hour_file(card_path(hour.b), signed_records(hour.index));
    }

    // Every file's path on the card as mtools lists them, sorted.
    std::vector<std::string> files_on_card() {
        sync();
        std::vector<std::string> out;
        for (const auto& [path, bytes] : mcopy_all(image_, spec_)) {
            out.push_back(path);
        }
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> paths) {
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

// A generate writes both mirrors' files of each hour of the year before the current hour, 60
// records each, and skips an hour when either mirror's file exists (leaving that file as it was).
TEST_F(ExportFixture, GenerateWritesTheYearsHoursAndSkipsAnHourWhoseFileEitherMirrorHas) {
    // An hour logged on mirror B only, and one on mirror A only.
    const std::vector<S_LogRecord> logged = minutes(hour_start(kThird.index), 60);
    put_hour_file(card_path(kThird.b), logged);
    put_hour_file(card_path(kFourth.a), logged);
    const std::uint64_t free_at_start = free_bytes();

    command(SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR);
    const S_SdExportFixtureStatus& s = gSdExportFixtureStatus;
    EXPECT_EQ(SD_EXPORT_FIXTURE_GENERATING, s.State);
    EXPECT_EQ(SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR, s.Action);
    EXPECT_EQ(kWindowEnd, s.EndTimestamp) << "the clock rounded down to the hour";
    EXPECT_EQ(kWindowStart, s.StartTimestamp) << "365 days earlier";
    EXPECT_EQ(free_at_start, s.StartFreeBytes);

    EXPECT_EQ(4, passes_until([] { return gSdExportFixtureStatus.CurrentHour == 4; }, 10));
    EXPECT_EQ(2u, s.HoursWritten);
    EXPECT_EQ(2u, s.HoursSkipped);
    // The hours between are written alike: the run goes on at its last two.
    gSdExportFixtureStatus.CurrentHour = kPenultimate.index;
    EXPECT_EQ(2, passes_until(ended, 10));
    EXPECT_EQ(SD_EXPORT_FIXTURE_COMPLETE, s.State);
    EXPECT_EQ(0u, s.LastStatus);
    EXPECT_EQ(SD_EXPORT_FIXTURE_HOURS, s.CurrentHour);
    EXPECT_EQ(4u, s.HoursWritten);
    EXPECT_EQ(2u, s.HoursSkipped);
    EXPECT_EQ(4u * 2u * 60u, s.RecordsWritten);
    EXPECT_EQ(free_bytes(), s.EndFreeBytes);
    EXPECT_FALSE(sdExportFixtureWantsPass());

    EXPECT_EQ(sorted({kFirst.a, kSecond.a, kFourth.a, kFirst.b, kSecond.b, kThird.b, kPenultimate.a, kLast.a,
                      kPenultimate.b, kLast.b}),
              files_on_card())
        << "the current hour and the one before the window get no file";
    int code = 0;
    for (const Hour& h : {kFirst, kSecond, kPenultimate, kLast}) {
        for (const char* path : {h.a, h.b}) {
            SCOPED_TRACE(path);
            expect_fixture_hour(mcopy_out(image_, spec_, path, &code), h.index);
            EXPECT_EQ(0, code);
        }
    }
    std::string logged_bytes;
    for (const S_LogRecord& r : logged) {
        logged_bytes += record_bytes(r);
    }
    EXPECT_EQ(logged_bytes, mcopy_out(image_, spec_, kThird.b, &code));
    EXPECT_EQ(logged_bytes, mcopy_out(image_, spec_, kFourth.a, &code));
    EXPECT_EQ(0, fsck(image_, spec_).code);
}

// A delete takes an hour's file only when its first record carries the fixture's signature with
// that hour's time; any other file of the same name stays, whatever the rest of it holds.
TEST_F(ExportFixture, DeleteTakesOnlyFilesWhoseFirstRecordIsTheFixturesRecordOfTheirHour) {
    put_fixture_hour(kFirst);
    put_fixture_hour(kLastOf2025);
    put_fixture_hour(kFirstOf2026);
    put_fixture_hour(kLast);
    // A logged hour on mirror A under the name of a fixture hour whose mirror B is the fixture's.
    put_hour_file(card_path(kSecond.a), minutes(hour_start(kSecond.index), 60));
    put_hour_file(card_path(kSecond.b), signed_records(kSecond.index));
    struct Spoil {
        const char* name;
        Hour hour;
        void (*spoil)(S_LogRecord&);
    };
    const Spoil spoils[] = {
        {"another magic", kThird, [](S_LogRecord& r) { r.Spares[0] = SD_EVALUATOR_TEST_MAGIC; }},
        {"another sequence", kFourth, [](S_LogRecord& r) { r.Spares[1] += 60u; }},
        {"no complement", kBefore90Days, [](S_LogRecord& r) { r.Spares[2] = r.Spares[1]; }},
        {"another time", kFirstOf90Days, [](S_LogRecord& r) { r.JrwTimeStamp += 60u; }},
    };
    for (const Spoil& x : spoils) {
        std::vector<S_LogRecord> records = signed_records(x.hour.index);
        x.spoil(records[0]); // the other 59 records are the fixture's
        put_hour_file(card_path(x.hour.a), records);
        put_hour_file(card_path(x.hour.b), records);
    }
    // A file shorter than one record, though its signature and time are whole.
    put_hour_file(card_path(kPenultimate.a), signed_records(kPenultimate.index), 60u * 64u - 60u);

    command(SD_EXPORT_FIXTURE_ACTION_DELETE_ALL);
    EXPECT_EQ(SD_EXPORT_FIXTURE_DELETING, gSdExportFixtureStatus.State);
    EXPECT_EQ(static_cast<int>(SD_EXPORT_FIXTURE_HOURS), passes_until(ended, 10000));
    EXPECT_EQ(SD_EXPORT_FIXTURE_COMPLETE, gSdExportFixtureStatus.State);
    EXPECT_EQ(0u, gSdExportFixtureStatus.LastStatus);
    EXPECT_EQ(4u * 2u + 1u, gSdExportFixtureStatus.FilesDeleted);
    EXPECT_EQ(sorted({kSecond.a, kThird.a, kFourth.a, kThird.b, kFourth.b, kBefore90Days.a, kFirstOf90Days.a,
                      kPenultimate.a, kBefore90Days.b, kFirstOf90Days.b}),
              files_on_card());
    EXPECT_EQ(0, fsck(image_, spec_).code);
}

// The trims keep the fixture's last 90 or 89 days whole, to the hour: the hour that starts
// exactly 90 (89) days before the window's end stays, the one before it goes; a delete-all keeps
// none. The media is flushed after every 24 hours handled.
TEST_F(ExportFixture, TrimsKeepExactlyTheLastDaysAndEveryDayOfHoursIsFlushed) {
    struct Case {
        E_SdExportFixtureAction action;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {SD_EXPORT_FIXTURE_ACTION_TRIM_90_DAYS,
         {kFirstOf90Days.a, kFirstOf89Days.a, kBefore89Days.a, kLast.a, kFirstOf90Days.b, kFirstOf89Days.b,
          kBefore89Days.b, kLast.b}},
        {SD_EXPORT_FIXTURE_ACTION_TRIM_89_DAYS, {kFirstOf89Days.a, kLast.a, kFirstOf89Days.b, kLast.b}},
        {SD_EXPORT_FIXTURE_ACTION_DELETE_ALL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sdExportFixtureActionName(c.action));
        for (const Hour& h : {kFirst, kBefore90Days, kFirstOf90Days, kBefore89Days, kFirstOf89Days, kLast}) {
            put_fixture_hour(h);
        }
        const std::uint64_t flushes = volume_.ram.flushes;
        command(c.action);
        EXPECT_EQ(23, passes_until([] { return gSdExportFixtureStatus.CurrentHour == 23; }, 100));
        EXPECT_EQ(flushes, volume_.ram.flushes);
        serviceSdRetiredFatCardWork();
        EXPECT_EQ(flushes + 1u, volume_.ram.flushes) << "after the first 24 hours";
        EXPECT_EQ(static_cast<int>(SD_EXPORT_FIXTURE_HOURS) - 24, passes_until(ended, 10000));
        EXPECT_EQ(flushes + SD_EXPORT_FIXTURE_HOURS / 24u, volume_.ram.flushes);
        EXPECT_EQ(SD_EXPORT_FIXTURE_COMPLETE, gSdExportFixtureStatus.State);
        EXPECT_EQ(12u - c.kept.size(), gSdExportFixtureStatus.FilesDeleted);
        EXPECT_EQ(sorted(c.kept), files_on_card());
        for (const std::string& path : c.kept) {
            ASSERT_EQ(FX_SUCCESS, fx_file_delete(volume_.media(), card_path(path.c_str()).c_str()));
        }
    }
}

// A run that cannot write ends failed at that hour with the status, the free space recorded; a
// command written while a run goes on waits for its end.
TEST_F(ExportFixture, AFailingHourEndsTheRunAndACommandWaitsForTheRunsEnd) {
    command(SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR);
    serviceSdRetiredFatCardWork();
    ASSERT_EQ(1u, gSdExportFixtureStatus.HoursWritten);
    gSdExportFixtureCommand = SD_EXPORT_FIXTURE_ACTION_DELETE_ALL;
    serviceSdRetiredFatCardWork();
    EXPECT_EQ(SD_EXPORT_FIXTURE_ACTION_GENERATE_YEAR, gSdExportFixtureStatus.Action);
    EXPECT_EQ(2u, gSdExportFixtureStatus.HoursWritten);

    volume_.ram.write_protect = true;
    serviceSdRetiredFatCardWork();
    const S_SdExportFixtureStatus& s = gSdExportFixtureStatus;
    EXPECT_EQ(SD_EXPORT_FIXTURE_FAILED, s.State);
    EXPECT_NE(0u, s.LastStatus);
    EXPECT_EQ(3u, s.CurrentHour);
    EXPECT_EQ(2u, s.HoursWritten);
    EXPECT_EQ(free_bytes(), s.EndFreeBytes);

    volume_.ram.write_protect = false;
    EXPECT_TRUE(sdExportFixtureWantsPass()) << "the waiting command";
    serviceSdRetiredFatCardWork();
    EXPECT_EQ(SD_EXPORT_FIXTURE_DELETING, s.State);
    EXPECT_EQ(SD_EXPORT_FIXTURE_ACTION_DELETE_ALL, s.Action);
    EXPECT_EQ(0u, s.HoursWritten) << "the status starts afresh";
}

} // namespace
} // namespace tlq::test
