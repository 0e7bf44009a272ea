// The earlier release's own functions in this test process: its configuration copies, the record
// hand-over without a queue, the machine type its Misc thread keeps, the size of the FAT volume
// its erase writes and the gap filling of its chart window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "chamber/PeriodicLogRecord.h"
#include "core/AppRelease.h"
#include "earlier/EarlierConfig.h"
#include "earlier/EarlierSdCard.h"
#include "sdcard/SdCardService.h"
#include "supervision/Supervision.h"
#include "tests/core/config_store_fixture.h"
#include "tests/sdcard/chart_fixture.h"

namespace tlq::test {
namespace {

static_assert(kAppEarlierRelease, "this program is built for the earlier release");

float as_float(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A record of the earlier release: version word 1.
S_Config earlier_record(std::uint32_t serial, float set_point) {
    S_Config r = configured_record(1);
    r.Sys_ConfigVersion = 1;
    r.Sys_SerialNumber = serial;
    r.MainTemp_SetPoint = set_point;
    return r;
}

using EarlierConfigStore = ConfigStoreTest;

// A copy counts by its version word and its CRC; copy 1 wins when both count, a single good copy
// is written over the other, and no good copy gives the defaults with serial number 1000.
TEST_F(EarlierConfigStore, PowerOnLoadsCopyOneWhenBothAreValidAndRepairsASingleBadCopy) {
    const S_Config a = earlier_record(1111, 36.0f);
    const S_Config b = earlier_record(2222, 38.0f);
    S_Config current = b;
    current.Sys_ConfigVersion = 0x544C5102u; // a record of release 00.05.00
    struct Case {
        const char* name;
        std::string copy0, copy1;
        std::uint32_t loaded_serial;
        std::string expected0, expected1; // the copies after the load
    };
    const Case cases[] = {
        {"both valid", copy_image(a), copy_image(b), 2222, copy_image(a), copy_image(b)},
        {"copy 0 only", copy_image(a), copy_image(b, true), 1111, copy_image(a), copy_image(a)},
        {"copy 1 only", "", copy_image(b), 2222, copy_image(b), copy_image(b)},
        {"a current record", copy_image(current), "", 1000, copy_image(current), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_image(flash_image(c.copy0, c.copy1));
        open_crc();
        PowerOnGetConfig();
        EXPECT_EQ(c.loaded_serial, gRamConfig.Sys_SerialNumber);
        EXPECT_NE(0u, gPowerOnStatus & POWER_ON_EEPROM_OK);
        const std::string blank(VEEPROM_SIZEOF_STRUCTURE, '\xFF');
        EXPECT_TRUE(same_bytes(c.expected0.empty() ? blank : c.expected0, copy_bytes(0)));
        EXPECT_TRUE(same_bytes(c.expected1.empty() ? blank : c.expected1, copy_bytes(1)));
    }
    // The defaults are those of this release: the next power-on takes them once saved.
    EXPECT_EQ(1u, gRamConfig.Sys_ConfigVersion);
}

TEST_F(EarlierConfigStore, ASaveErasesAndWritesBothWholeCopiesWithoutReadingThemBack) {
    set_image(flash_image("", ""));
    open_crc();
    gRamConfig = earlier_record(3333, 40.0f);
    const std::uint64_t erases_before = erases();
    const std::uint64_t writes_before = writes();
    EXPECT_TRUE(SaveConfigToEeprom());
    EXPECT_EQ(2u * VEEPROM_BLOCKS_PER_STRUCTURE, erases() - erases_before); // counted in 64-byte blocks
    EXPECT_EQ(2u * VEEPROM_BLOCKS_PER_STRUCTURE, writes() - writes_before);
    EXPECT_TRUE(same_bytes(copy_image(gRamConfig), copy_bytes(0)));
    EXPECT_TRUE(same_bytes(copy_image(gRamConfig), copy_bytes(1)));
}

// The earlier release's own weakness, kept: a save whose erase of copy 1 fails after copy 0 took
// the new record leaves copy 1 with the previous record, and the next power-on loads that one (both copies
// are valid) and keeps the newer copy 0 untouched until the next save.
TEST_F(EarlierConfigStore, ASaveWhoseCopyOneFailsIsLostAtTheNextPowerOn) {
    const S_Config old_record = earlier_record(4444, 35.0f);
    set_image(flash_image(copy_image(old_record), copy_image(old_record)));
    open_crc();
    gRamConfig = earlier_record(4444, 39.5f);
    sim::board().data_flash().faults().fail_erase_block = static_cast<int>(VEEPROM_SIZEOF_STRUCTURE / 64);
    EXPECT_FALSE(SaveConfigToEeprom());
    sim::board().data_flash().faults() = {};
    EXPECT_TRUE(same_bytes(copy_image(gRamConfig), copy_bytes(0)));
    PowerOnGetConfig();
    EXPECT_EQ(35.0f, gRamConfig.MainTemp_SetPoint);
}

TEST_F(EarlierConfigStore, TheMiscThreadKeepsTheMachineTypeAtTlqWithTheOtherChannelsOff) {
    gRamConfig = earlier_record(5555, 37.0f);
    gIsSaveConfigToEeprom = 0;
    earlierKeepMachineTypeTlq();
    EXPECT_EQ(0u, gIsSaveConfigToEeprom) << "nothing to do for a TLQ unit";
    gRamConfig.Sys_MachineType = MACHINE_TYPE_VUNE;
    gRamConfig.CO2_IsEnabled = 1;
    gRamConfig.DoorTemp_IsEnabled = 1;
    gRamConfig.O2_IsEnabled = 1;
    gRamConfig.Rh_IsEnabled = 1;
    gRamConfig.MainTemp_IsEnabled = 1;
    earlierKeepMachineTypeTlq();
    EXPECT_EQ(static_cast<std::uint32_t>(MACHINE_TYPE_TLQ), gRamConfig.Sys_MachineType);
    EXPECT_EQ(0u, gRamConfig.CO2_IsEnabled + gRamConfig.DoorTemp_IsEnabled + gRamConfig.O2_IsEnabled +
                      gRamConfig.Rh_IsEnabled);
    EXPECT_EQ(1u, gRamConfig.MainTemp_IsEnabled);
    EXPECT_EQ(1u, gIsSaveConfigToEeprom);
}

// One staging record per kind: a periodic record still waiting is replaced by the next one (and
// counted as dropped); an event record waits in its own.
TEST(EarlierLogHandover, ARecordStillWaitingIsReplacedByTheNextOfItsKind) {
    gIsSavePeriodicLog = 0;
    gIsSaveEventLog = 0;
    gSdLogRecordsDropped = 0;
    S_LogRecord first, second, event;
    AppLogRecordFill(&first, STRT, 300000000u, 37.0f, 36.9f, 0, 0);
    AppLogRecordFill(&second, STRT, 300000060u, 37.0f, 37.1f, 0, 0);
    AppLogRecordFill(&event, EVNT, 300000030u, 37.0f, 37.0f, LOG_SYSTEM_EVENT_DOOR_OPEN, 0);
    EXPECT_EQ(TX_SUCCESS, SdCardSubmitLogRecord(&first));
    EXPECT_EQ(TX_SUCCESS, SdCardSubmitLogRecord(&event));
    EXPECT_EQ(TX_SUCCESS, SdCardSubmitLogRecord(&second));
    EXPECT_EQ(1u, gIsSavePeriodicLog);
    EXPECT_EQ(1u, gIsSaveEventLog);
    EXPECT_EQ(0, std::memcmp(&second, &gLogRecordToSave, sizeof(second)));
    EXPECT_EQ(0, std::memcmp(&event, &gEventLogRecordToSave, sizeof(event)));
    EXPECT_EQ(1u, gSdLogRecordsDropped);
}

struct SectorsCase {
    std::uint32_t card;
    std::uint32_t volume;
};

// The volume is 3,751,936 sectors on larger cards and the whole card on smaller ones.
TEST(EarlierFormat, TheVolumeNeverDescribesMoreSectorsThanTheCardHas) {
    const SectorsCase cases[] = {
        {0, 3751936u},         // unknown size
        {2097152u, 2097152u},  // 1 GiB
        {3751935u, 3751935u},  //
        {3751936u, 3751936u},  //
        {62333952u, 3751936u}, // 32 GB
    };
    for (const SectorsCase& c : cases) {
        SCOPED_TRACE(c.card);
        EXPECT_EQ(c.volume, earlierFormatSectors(c.card));
    }
}

class EarlierChartGaps : public ::testing::Test {
  protected:
    void SetUp() override {
        start_sdram();
        gSeconds2017 = kChartNow;
        gChartWindowStartJrwTimeStamp = kChartStart;
        blankChartWindow(kChartStart);
    }
    static void put(std::uint32_t slot, float actual, std::uint32_t flags = 0) {
        saveFullChartRecord(slot, kChartStart + 5u * slot, flags, FILL, 37.0f, actual);
    }
    static void fill() {
        recalculateChartBounds(kChartStart, kChartNow);
        fillEarlierChartGaps();
    }
};

// Every blank stretch between the first and the last record is filled, however long, power
// records or not: straight from one side to the other, or the values before it held when either
// side reads 5.0 degrees or less.
TEST_F(EarlierChartGaps, EveryStretchIsFilledStraightOrHeld) {
    put(100, 36.0f);
    put(104, 38.0f);   // a short stretch: straight line
    put(10000, 30.0f); // more than 13 hours later
    put(10003, 4.0f, LOG_SYSTEM_POWER_TURNED_ON);
    fill();
    EXPECT_EQ((Slot{kChartStart + 505u, float_bits(37.0f), float_bits(36.5f), 0, INTR}), slot(101));
    EXPECT_EQ((Slot{kChartStart + 515u, float_bits(37.0f), float_bits(37.5f), 0, INTR}), slot(103));
    EXPECT_EQ(INTR, slot(5000).tag);
    EXPECT_NEAR(38.0f - 8.0f * (5000.0f - 104.0f) / (10000.0f - 104.0f), as_float(slot(5000).actual), 0.06f);
    // Before a reading of 5.0 or less: the value before is held.
    EXPECT_EQ((Slot{kChartStart + 50005u, float_bits(37.0f), float_bits(30.0f), 0, INTR}), slot(10001));
    EXPECT_EQ((Slot{kChartStart + 50010u, float_bits(37.0f), float_bits(30.0f), 0, INTR}), slot(10002));
    EXPECT_EQ(LOG_SYSTEM_FUTURE_DATA, slot(99).flags) << "nothing before the first record";
    EXPECT_EQ(LOG_SYSTEM_FUTURE_DATA, slot(10004).flags) << "nothing after the last record";
}

} // namespace
} // namespace tlq::test
