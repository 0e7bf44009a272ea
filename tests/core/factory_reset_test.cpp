// The full and the soft factory reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_store_fixture.h"

namespace {

using tlq::test::configured_record;
using tlq::test::copy_image;
using tlq::test::flash_image;
using tlq::test::record_bytes;

// Each test starts operational, with `unit` in both copies and in RAM and no writes yet. Erase and
// write counts therefore measure the reset alone.
class FactoryReset : public tlq::test::ConfigStoreTest {
  protected:
    void SetUp() override {
        ConfigStoreTest::SetUp();
        open_crc();
        // Generation 9, so the soft reset's next generation is 10.
        unit = configured_record(9);
        // The last-format and clock auto-adjust fields are carried over by both resets.
        unit.Log_LastFmtTimestamp = 250000000;
        unit.Log_LastFmtStatus = 5;
        unit.R_RTC__RCR2_b_AADJE = 1;
        unit.R_RTC__RCR2_b_AADJP = 1;
        // Settings a soft reset returns to their defaults.
        unit.Ui_AccessCodes.Service = 1111;
        unit.Ui_AccessCodes.Factory = 2222;
        unit.Ui_IsMetric = 0;
        unit.Door_SensorType = DOOR_SENSOR_TYPE_SWITCH;
        unit.MainTemp_K_P = 420.0f;
        unit.MainTemp_LoopSeconds = 120;
        unit.MainTemp_Ilim_Factor = 1.3f;
        // A journal word set away from its default.
        unit.Log_Spares[2] = 0x4A524E4Cu;
        // Settings it keeps.
        unit.Ui_TimeZoneSeconds = 3600;
        unit.Ui_IsDisplayTimeMilitary = 1;
        unit.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_HHMM_24;
        unit.IsTwoDoors = 1;
        unit.Door_2_ClosedCounts = 900;
        unit.Door_2_AjarCounts = 2900;
        unit.IsOverRideDoorSw = 1;
        unit.MainTemp_AlarmSetPointAbove = 0.5f;
        unit.MainTemp_AlarmSetPointBelow = 2.0f;
        unit.MainTemp_AlarmDelayMin = 5;
        unit.MainTemp_Ilim_30C = 100.0f;
        unit.MainTemp_Ilim_70C = 700.0f;
        // Two identical copies, so power-on loads them without a repair.
        set_image(flash_image(copy_image(unit), copy_image(unit)));
        PowerOnGetConfig();
        ASSERT_TRUE(AppConfigIsOperational());
        // Loading matching copies writes nothing, so the counters start at zero.
        ASSERT_EQ(0u, writes());
    }

    // The full reset's expected record: layout-0 defaults with only the clock trim and last-format
    // fields taken from `unit`.
    S_Config defaults_keeping_clock_and_format() const {
        S_Config d;
        AppConfigBuildFactoryDefaults(&d, 0);
        d.R_RTC__RADJ_b_PMADJ = unit.R_RTC__RADJ_b_PMADJ;
        d.R_RTC__RADJ_b_ADJ = unit.R_RTC__RADJ_b_ADJ;
        d.R_RTC__RCR2_b_AADJE = unit.R_RTC__RCR2_b_AADJE;
        d.R_RTC__RCR2_b_AADJP = unit.R_RTC__RCR2_b_AADJP;
        d.Log_LastFmtTimestamp = unit.Log_LastFmtTimestamp;
        d.Log_LastFmtStatus = unit.Log_LastFmtStatus;
        return d;
    }

    // RAM is compared by record bytes. Each flash copy is compared against the full copy image
    // built from the same record.
    void expect_stored_everywhere(const S_Config& expected) {
        EXPECT_TRUE(tlq::test::same_bytes(record_bytes(expected), record_bytes(gRamConfig)));
        EXPECT_TRUE(tlq::test::same_bytes(copy_image(expected), copy_bytes(0)));
        EXPECT_TRUE(tlq::test::same_bytes(copy_image(expected), copy_bytes(1)));
    }

    S_Config unit;
};

// Sixty-four erases and sixty-four writes are one commit of both copies. The generation restarts
// at 1 and commissioning is flagged as required.
TEST_F(FactoryReset, FullResetCommitsDefaultsKeepingClockTrimAndLastFormat) {
    InitConfigToFactoryDefaults(0);
    expect_stored_everywhere(defaults_keeping_clock_and_format());
    EXPECT_EQ(64u, erases());
    EXPECT_EQ(64u, writes());
    EXPECT_EQ(CONFIG_EVENT_FACTORY_DEFAULTS, gConfigSemanticStatus.StartupEvents);
    EXPECT_EQ(0u, gConfigSemanticStatus.Findings);
    EXPECT_EQ(1u, gConfigSemanticStatus.CommissioningRequired);
    EXPECT_TRUE(AppConfigIsOperational());
    EXPECT_TRUE(gLastConfigCommitSucceeded);
    const S_ConfigPersistenceStatus s = persistence();
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, s.State);
    EXPECT_EQ(1u, s.CommittedGeneration);
    EXPECT_EQ(0u, gIsSaveConfigToEeprom);
}

// Trim is kept only when PMADJ is at most 2, ADJ at most 63, and both AADJ bits at most 1.
// "limits" sits at the top of every range. Each other case pushes one field one past its range,
// and then all four fields fall back to 0.
TEST_F(FactoryReset, FullResetKeepsTheClockTrimOnlyWhenAllOfItIsSane) {
    struct Case {
        const char* name;
        std::uint32_t pmadj, adj, aadje, aadjp;
        bool kept;
    };
    for (const Case c : {Case{"limits", 2, 63, 1, 1, true}, Case{"ADJ 64", 1, 64, 0, 0, false},
                         Case{"PMADJ 3", 3, 1, 0, 0, false}, Case{"AADJE 2", 0, 1, 2, 0, false},
                         Case{"AADJP 2", 0, 1, 0, 2, false}}) {
        SCOPED_TRACE(c.name);
        // Each case restarts from `unit`, so the previous case's reset does not carry into it.
        gRamConfig = unit;
        gRamConfig.R_RTC__RADJ_b_PMADJ = c.pmadj;
        gRamConfig.R_RTC__RADJ_b_ADJ = c.adj;
        gRamConfig.R_RTC__RCR2_b_AADJE = c.aadje;
        gRamConfig.R_RTC__RCR2_b_AADJP = c.aadjp;
        InitConfigToFactoryDefaults(0);
        EXPECT_EQ(c.kept ? c.pmadj : 0, gRamConfig.R_RTC__RADJ_b_PMADJ);
        EXPECT_EQ(c.kept ? c.adj : 0, gRamConfig.R_RTC__RADJ_b_ADJ);
        EXPECT_EQ(c.kept ? c.aadje : 0, gRamConfig.R_RTC__RCR2_b_AADJE);
        EXPECT_EQ(c.kept ? c.aadjp : 0, gRamConfig.R_RTC__RCR2_b_AADJP);
        // The last-format timestamp survives whether or not the trim is kept.
        EXPECT_EQ(unit.Log_LastFmtTimestamp, gRamConfig.Log_LastFmtTimestamp);
    }
    // A live record that is not of this layout gives plain defaults.
    gRamConfig = unit;
    // A version other than this layout makes the reset carry nothing over. The result equals a
    // fresh build with the same argument, 55.
    gRamConfig.Sys_ConfigVersion = 1;
    InitConfigToFactoryDefaults(55);
    S_Config d;
    AppConfigBuildFactoryDefaults(&d, 55);
    expect_stored_everywhere(d);
}

TEST_F(FactoryReset, FullResetWithAFailingWriteRunsOnDefaultsWithoutHeating) {
    // Block 0 of copy 0 refuses its write, so the commit fails. RAM still holds the defaults, and
    // heating is inhibited.
    sim::board().data_flash().faults().fail_write_block = 0;
    InitConfigToFactoryDefaults(0);
    EXPECT_TRUE(
        tlq::test::same_bytes(record_bytes(defaults_keeping_clock_and_format()), record_bytes(gRamConfig)));
    EXPECT_EQ(CONFIG_EVENT_FACTORY_DEFAULTS | CONFIG_EVENT_STORAGE_FAILURE,
              gConfigSemanticStatus.StartupEvents);
    EXPECT_FALSE(AppConfigIsOperational());
    EXPECT_FALSE(gLastConfigCommitSucceeded);
    EXPECT_EQ(CONFIG_PERSISTENCE_FAILED_STORAGE, persistence().State);
    EXPECT_EQ(1u, persistence().HeatingInhibited);
}

// The soft reset's expected result, built independently: defaults, then every kept field copied
// from `unit`, with the generation one past unit's.
S_Config soft_reset_of(const S_Config& unit) {
    S_Config m;
    AppConfigBuildFactoryDefaults(&m, 0);
    m.R_RTC__RADJ_b_PMADJ = unit.R_RTC__RADJ_b_PMADJ;
    m.R_RTC__RADJ_b_ADJ = unit.R_RTC__RADJ_b_ADJ;
    m.R_RTC__RCR2_b_AADJE = unit.R_RTC__RCR2_b_AADJE;
    m.R_RTC__RCR2_b_AADJP = unit.R_RTC__RCR2_b_AADJP;
    m.Log_LastFmtTimestamp = unit.Log_LastFmtTimestamp;
    m.Log_LastFmtStatus = unit.Log_LastFmtStatus;
    m.Sys_UpdateCount = unit.Sys_UpdateCount + 1;
    m.Sys_SerialNumber = unit.Sys_SerialNumber;
    m.Sys_ModelNumber = unit.Sys_ModelNumber;
    // Zeroing first makes the bytes after the terminator zero, which the byte comparisons need.
    // The strcpy relies on unit.PartId being terminated.
    std::memset(m.PartId, 0, sizeof(m.PartId));
    std::strcpy(m.PartId, unit.PartId);
    m.Ui_TimeZoneSeconds = unit.Ui_TimeZoneSeconds;
    m.Ui_IsDaylightSavingsOn = unit.Ui_IsDaylightSavingsOn;
    m.Ui_IsDisplayTimeMilitary = unit.Ui_IsDisplayTimeMilitary;
    m.Ui_AccessCodes.Operator = unit.Ui_AccessCodes.Operator;
    m.Ui_MainScreenTimeDisplayed = unit.Ui_MainScreenTimeDisplayed;
    m.Door_1_ClosedCounts = unit.Door_1_ClosedCounts;
    m.Door_1_AjarCounts = unit.Door_1_AjarCounts;
    m.Door_2_ClosedCounts = unit.Door_2_ClosedCounts;
    m.Door_2_AjarCounts = unit.Door_2_AjarCounts;
    m.IsTwoDoors = unit.IsTwoDoors;
    m.IsOverRideDoorSw = unit.IsOverRideDoorSw;
    m.Is_4_20_Calibrated = unit.Is_4_20_Calibrated;
    m.Counts_4_ma_Out = unit.Counts_4_ma_Out;
    m.Counts_20_ma_Out = unit.Counts_20_ma_Out;
    m.MainTemp_SetPoint = unit.MainTemp_SetPoint;
    m.MainTemp_IsAlarmEnabled = unit.MainTemp_IsAlarmEnabled;
    m.MainTemp_AlarmSetPoint = unit.MainTemp_AlarmSetPoint;
    m.MainTemp_AlarmSetPointAbove = unit.MainTemp_AlarmSetPointAbove;
    m.MainTemp_AlarmSetPointBelow = unit.MainTemp_AlarmSetPointBelow;
    m.MainTemp_AlarmDelayMin = unit.MainTemp_AlarmDelayMin;
    m.MainTemp_Offset = unit.MainTemp_Offset;
    m.MainTemp_Ilim_30C = unit.MainTemp_Ilim_30C;
    m.MainTemp_Ilim_40C = unit.MainTemp_Ilim_40C;
    m.MainTemp_Ilim_50C = unit.MainTemp_Ilim_50C;
    m.MainTemp_Ilim_60C = unit.MainTemp_Ilim_60C;
    m.MainTemp_Ilim_70C = unit.MainTemp_Ilim_70C;
    return m;
}

// The merged record is committed once, as the next generation: identity, calibrations and
// operating settings kept; access codes of the service and factory levels, units, door sensor
// type, PID gains and loop time, integral factor and journal words back to their defaults.
TEST_F(FactoryReset, SoftResetCommitsTheMergedRecordOnce) {
    // The settings screens' edit copy holds something else: the reset neither takes it nor
    // overwrites it (it keeps its own snapshot of the live record).
    S_Config screens_copy = unit;
    // Set point and serial number differ from the live record, so taking this copy would show up
    // in the stored result.
    screens_copy.MainTemp_SetPoint = 55.5f;
    screens_copy.Sys_SerialNumber = 4711u;
    gRamConfigCache = screens_copy;
    InitConfigToSoftFactoryDefaults(0);
    const S_Config expected = soft_reset_of(unit);
    expect_stored_everywhere(expected);
    EXPECT_EQ(64u, erases());
    EXPECT_EQ(64u, writes());
    // The operator code is kept from `unit`. Service and factory differ from the 1111 and 2222 set
    // in SetUp, so they come from the defaults.
    EXPECT_EQ(1357u, gRamConfig.Ui_AccessCodes.Operator);
    EXPECT_EQ(7263u, gRamConfig.Ui_AccessCodes.Service);
    EXPECT_EQ(8047u, gRamConfig.Ui_AccessCodes.Factory);
    EXPECT_STREQ("TLQ-170-A", gRamConfig.PartId);
    // Generation 9 from `unit` plus one.
    EXPECT_EQ(10u, gRamConfig.Sys_UpdateCount);
    EXPECT_TRUE(tlq::test::same_bytes(record_bytes(screens_copy), record_bytes(gRamConfigCache)));
    EXPECT_EQ(CONFIG_EVENT_FACTORY_DEFAULTS, gConfigSemanticStatus.StartupEvents);
    // Unlike the full reset, a soft reset keeps the unit's identity and calibrations, so it does
    // not ask for commissioning.
    EXPECT_EQ(0u, gConfigSemanticStatus.CommissioningRequired);
    EXPECT_TRUE(AppConfigIsOperational());
    EXPECT_EQ(CONFIG_PERSISTENCE_COMMITTED, persistence().State);
    EXPECT_EQ(10u, persistence().CommittedGeneration);
    EXPECT_EQ(0u, gIsSaveConfigToEeprom); // nothing left for a second save
}

// With no terminator in the live record, the merged record holds the first 63 characters and a
// zero at index 63.
TEST_F(FactoryReset, SoftResetKeepsAtMost63CharactersOfThePartId) {
    std::memset(gRamConfig.PartId, 'Q', sizeof(gRamConfig.PartId)); // no terminator in the live record
    InitConfigToSoftFactoryDefaults(0);
    EXPECT_EQ(std::string(63, 'Q'), std::string(gRamConfig.PartId));
    EXPECT_EQ(0, gRamConfig.PartId[63]);
    EXPECT_TRUE(AppConfigIsOperational());
}

// A refused write leaves the unit's previous configuration in the other copy: the next power-on
// brings back its identity and calibrations, never bare defaults.
TEST_F(FactoryReset, SoftResetWithARefusedWriteKeepsThePreviousRecordInFlash) {
    // Copy 0 is written first and fails, so copy 1 keeps `unit` untouched.
    sim::board().data_flash().faults().fail_write_block = 5; // copy 0, written first
    InitConfigToSoftFactoryDefaults(0);
    EXPECT_FALSE(AppConfigIsOperational());
    EXPECT_EQ(CONFIG_EVENT_FACTORY_DEFAULTS | CONFIG_EVENT_STORAGE_FAILURE,
              gConfigSemanticStatus.StartupEvents);
    EXPECT_TRUE(tlq::test::same_bytes(copy_image(unit), copy_bytes(1)));
    sim::board().data_flash().faults().fail_write_block = -1;
    // With faults cleared, power-on finds only copy 1 valid, loads it, and rewrites copy 0.
    PowerOnGetConfig();
    EXPECT_TRUE(tlq::test::same_bytes(record_bytes(unit), record_bytes(gRamConfig)));
    EXPECT_TRUE(AppConfigIsOperational());
    // The only event is the repair. The failed reset leaves no trace in the loaded state.
    EXPECT_EQ(CONFIG_EVENT_REDUNDANCY_REPAIRED, gConfigSemanticStatus.StartupEvents);
}

// A merged record that does not validate is not written at all: flash keeps the previous record.
TEST_F(FactoryReset, SoftResetOfAnInvalidLiveRecordWritesNothing) {
    // The soft reset keeps the alarm delay from the live record, so the merged record inherits
    // this invalid value.
    gRamConfig.MainTemp_AlarmDelayMin = 21; // edited in RAM, never saved
    InitConfigToSoftFactoryDefaults(0);
    // Validation fails before the first erase, so the flash counters stay at zero.
    EXPECT_EQ(0u, erases() + writes());
    EXPECT_FALSE(AppConfigIsOperational());
    EXPECT_EQ(CONFIG_FINDING_MAIN_TEMP_PROFILE, gConfigSemanticStatus.Findings);
    EXPECT_EQ(CONFIG_PERSISTENCE_FAILED_INVALID, persistence().State);
    EXPECT_EQ(21u, gRamConfig.MainTemp_AlarmDelayMin);
    // Both copies still hold `unit` byte for byte.
    EXPECT_TRUE(tlq::test::same_bytes(copy_image(unit), copy_bytes(0)));
    EXPECT_TRUE(tlq::test::same_bytes(copy_image(unit), copy_bytes(1)));
}

} // namespace
