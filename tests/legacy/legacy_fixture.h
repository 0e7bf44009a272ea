// The hour-file log's functions called directly over a FAT volume in memory (made by mkfs.fat),
// held as the SD card's ready FAT volume (the program is built for both releases); the simulated SDRAM
// started (the day buffer, the chart window and the export staging live there). The volume is written back to
// its image for mtools and fsck.fat with `sync`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "legacy/LegacyFatLog.h"
#include "sdcard/SdCardDetection.h"
#include "tests/platform/fs/fat_support.h"
#include "tests/sdcard/chart_fixture.h"

namespace tlq::test {

// 2024-12-31 23:59:59 UTC and the following second, in seconds since 2017.
constexpr std::uint32_t kLastSecondOf2024 = 252460799u;
constexpr std::uint32_t kFirstSecondOf2025 = 252460800u;
// 2024-03-10 00:00:00 UTC: day 069 of the year.
constexpr std::uint32_t kMarch10 = 226800000u;

inline S_LogRecord log_record(std::uint32_t seconds2017, std::uint32_t start = STRT, float actual = 37.0f,
                              std::uint32_t flags = 0) {
    S_LogRecord r;
    AppLogRecordFill(&r, start, seconds2017, 37.0f, actual, flags, 0);
    return r;
}

inline std::string record_bytes(const S_LogRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

class LegacyCard : public ::testing::Test {
  protected:
    void SetUp() override {
        start_sdram();
        gChartWindowStartJrwTimeStamp = 0;
        gChartHasRealData = 0;
        gNextFullReloadJrwTimeStamp = 0xFFFFFFFFu;
        gIsLoadNewChartLogs = 0;
        std::memset(mJrwCurrentLogDayTimeStamp, 0, sizeof(mJrwCurrentLogDayTimeStamp));
        gIsNewSaveLogRecordsFromSdToUsb = 0;
        gIsExportingData = 0;
        gNumLogRecordsInSdram = 0;
        image_ = dir_.file("card.img");
        make_image(image_, spec_);
        ASSERT_TRUE(volume_.load(image_));
        ASSERT_EQ(FX_SUCCESS, volume_.open());
        sdCard_ptr = volume_.media();
        // A ready FAT volume in either release.
        gSdCardState = SD_CARD_STATE_READY;
        gIsSdCardAvailable = 1;
        gMainSystemErrors = 0;
        gGenericProgressPercent = 0;
        gSdLogMirrorAFailures = 0;
        gSdLogMirrorBFailures = 0;
        mSdErrorCount = 0;
        mLoadErrors = 0;
        legacyExportSetStagingLimit(MAX_EXPORT_LOG_RECORDS);
    }
    void TearDown() override {
        if (volume_.media()->fx_media_id == FX_MEDIA_ID) {
            (void)volume_.close();
        }
    }

    // The card is no ready FAT volume any more.
    static void card_leaves_service() {
        gSdCardState = SD_CARD_STATE_UNAVAILABLE;
        gIsSdCardAvailable = 0;
    }

    // The volume written back to its image (the media stays open).
    void sync() {
        ASSERT_EQ(FX_SUCCESS, fx_media_flush(volume_.media()));
        ASSERT_TRUE(volume_.save(image_));
    }
    std::string file_on_card(const std::string& path, int* code) {
        sync();
        return mcopy_out(image_, spec_, path, code);
    }

    // Writes the hour file `path` ("\\2024A\\069_05.kvg") whole with `records`, its directory
    // created when missing.
    void put_hour_file(const std::string& path, const std::vector<S_LogRecord>& records,
                       std::size_t cut_bytes = 0) {
        const std::string directory = path.substr(0, path.find('\\', 1));
        const UINT made = fx_directory_create(volume_.media(), directory.c_str());
        ASSERT_TRUE(made == FX_SUCCESS || made == FX_ALREADY_CREATED);
        std::string bytes;
        for (const S_LogRecord& r : records) {
            bytes += record_bytes(r);
        }
        bytes.resize(bytes.size() - cut_bytes);
        (void)fx_file_delete(volume_.media(), path.c_str());
        ASSERT_EQ(FX_SUCCESS, volume_.write_file(path, bytes));
    }

    // Minute records from `first` on.
    static std::vector<S_LogRecord> minutes(std::uint32_t first, std::uint32_t count, float actual = 37.0f) {
        std::vector<S_LogRecord> out;
        for (std::uint32_t i = 0; i < count; ++i) {
            out.push_back(log_record(first + 60u * i, STRT, actual));
        }
        return out;
    }

    // Loads the day that starts at `day_start` (seconds since 2017).
    static void load_day(std::uint32_t day_start) {
        PopulateTimeDateFromUtc(&gCurrentLogTimeStruct,
                                static_cast<std::int64_t>(day_start) + RTC_UNIX_SECONDS_AT_2017);
        LoadLogRecords(0, 0.0f);
    }
    static std::vector<std::uint32_t> loaded_times() {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < gNumberOfLogRecordsInBuffer; ++i) {
            out.push_back(gLogBuf[i].JrwTimeStamp);
        }
        return out;
    }

    TempDir dir_;
    ImageSpec spec_{16, 16384};
    std::string image_;
    Volume volume_;
};

} // namespace tlq::test
