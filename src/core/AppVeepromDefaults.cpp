// Factory defaults of the configuration record, its fingerprint, and the full and soft factory
// resets.
#include <cstring>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"

namespace {

struct ChannelDefaults {
    uint32_t block;
    float set_point;
    float alarm_set_point;
    float k_p;
    float k_i;
};

// Optional channels: off, with these profiles.
constexpr ChannelDefaults kChannelDefaults[] = {
    {CONFIG_DOOR_TEMP_BLOCK_OFFSET, 38.4f, 1.0f, 1000.0f, 0.005f},
    {CONFIG_CO2_BLOCK_OFFSET, 10.0f, 5.0f, 0.7f, 0.0001f},
    {CONFIG_O2_BLOCK_OFFSET, 20.0f, 5.0f, 0.5f, 0.005f},
    {CONFIG_RH_BLOCK_OFFSET, 90.0f, 10.0f, 0.5f, 0.005f},
};

// Clock-trim and last-format words that a factory reset keeps.
struct KeptByReset {
    bool fingerprint_current;
    uint32_t pmadj;
    uint32_t adj;
    uint32_t aadje;
    uint32_t aadjp;
    uint32_t last_format_time;
    uint32_t last_format_status;
};

KeptByReset noteKeptByReset(const S_Config& live) {
    return KeptByReset{AppConfigHasCurrentFingerprint(&live),
                       live.R_RTC__RADJ_b_PMADJ,
                       live.R_RTC__RADJ_b_ADJ,
                       live.R_RTC__RCR2_b_AADJE,
                       live.R_RTC__RCR2_b_AADJP,
                       live.Log_LastFmtTimestamp,
                       live.Log_LastFmtStatus};
}

// The defaults in mConfigWorkA, with the last-format words and a sane clock trim of a current
// record carried over.
void buildResetRecord(const KeptByReset& kept, uint32_t serial_number) {
    AppConfigBuildFactoryDefaults(&mConfigWorkA, serial_number);
    if (!kept.fingerprint_current) {
        return;
    }
    mConfigWorkA.Log_LastFmtTimestamp = kept.last_format_time;
    mConfigWorkA.Log_LastFmtStatus = kept.last_format_status;
    if (kept.aadje <= 1u && kept.aadjp <= 1u && kept.pmadj <= 2u && kept.adj <= 63u) {
        mConfigWorkA.R_RTC__RADJ_b_PMADJ = kept.pmadj;
        mConfigWorkA.R_RTC__RADJ_b_ADJ = kept.adj;
        mConfigWorkA.R_RTC__RCR2_b_AADJE = kept.aadje;
        mConfigWorkA.R_RTC__RCR2_b_AADJP = kept.aadjp;
    }
}

// The live record as the soft reset found it (Misc thread only).
S_Config mSoftResetSnapshot;

void copyWithInterruptsDisabled(S_Config* destination, const S_Config* source) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    memcpy(destination, source, sizeof(S_Config));
    tx_interrupt_control(posture);
}

// The end of a reset: status, operational flag and the published persistence status.
void finishReset(bool committed, bool commit_attempted) {
    S_ConfigSemanticStatus status;
    mConfigWorkB = gRamConfig;
    AppConfigValidateSemantics(&mConfigWorkB, &status);
    status.Changed = 0;
    status.StartupEvents |= CONFIG_EVENT_FACTORY_DEFAULTS;
    if (commit_attempted && !committed) {
        status.StartupEvents |= CONFIG_EVENT_STORAGE_FAILURE;
    }
    AppConfigPublishSemanticStatus(&status);
    gConfigOperational = committed && status.Findings == 0;
    publishConfigStartupStatus(committed, &status);
}

// The kept text of the part ID: at most 63 characters, then zeros.
void copyPartId(char* destination, const char* source) {
    size_t n = 0;
    while (n < TLQ_CONFIG_PART_ID_BYTES - 1u && source[n] != 0) {
        ++n;
    }
    memset(destination, 0, TLQ_CONFIG_PART_ID_BYTES);
    memcpy(destination, source, n);
}

} // namespace

void applyCurrentFingerprint(S_Config* record) {
    record->Sys_ConfigVersion = APP_CONFIG_VERSION;
    record->Sys_MachineType = MACHINE_TYPE_TLQ;
    record->Sys_SystemSpares[0] = TLQ_CONFIG_MAGIC;
    record->Sys_SystemSpares[1] = TLQ_CONFIG_RECORD_BYTES;
    record->Sys_SystemSpares[2] = TLQ_CONFIG_LAYOUT_REVISION;
}

bool AppConfigHasCurrentFingerprint(const S_Config* record) {
    return record != nullptr && record->Sys_ConfigVersion == APP_CONFIG_VERSION &&
           record->Sys_MachineType == MACHINE_TYPE_TLQ && record->Sys_SystemSpares[0] == TLQ_CONFIG_MAGIC &&
           record->Sys_SystemSpares[1] == TLQ_CONFIG_RECORD_BYTES &&
           record->Sys_SystemSpares[2] == TLQ_CONFIG_LAYOUT_REVISION && record->Sys_UpdateCount != 0;
}

S_Config* AppConfigBuildFactoryDefaults(S_Config* destination, uint32_t serial_number) {
    if (destination == nullptr) {
        return nullptr;
    }
    S_Config& d = *destination;
    memset(&d, 0, sizeof(d));
    d.Sys_UpdateCount = 1;
    d.Sys_SerialNumber = serial_number;
    d.Sys_ModelNumber = 0;
    d.Ui_TimeZoneSeconds = -28800;
    d.Ui_IsMetric = 1;
    d.Ui_AccessCodes.Operator = CONFIG_DEFAULT_OPERATOR_ACCESS_CODE;
    d.Ui_AccessCodes.Service = CONFIG_DEFAULT_SERVICE_ACCESS_CODE;
    d.Ui_AccessCodes.Factory = CONFIG_DEFAULT_FACTORY_ACCESS_CODE;
    d.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_NONE;
    d.RailTempOffsetFromMain = 2.0f;
    d.Door_1_AjarCounts = 5000;
    d.Door_2_AjarCounts = 5000;
    d.Door_SensorType = DOOR_SENSOR_TYPE_MAGNETIC;

    d.MainTemp_IsEnabled = 1;
    d.MainTemp_IsControlEnabled = 1;
    d.MainTemp_SetPoint = 37.0f;
    d.MainTemp_IsAlarmEnabled = 1;
    d.MainTemp_AlarmSetPoint = 1.0f;
    d.MainTemp_AlarmSetPointAbove = 1.0f;
    d.MainTemp_AlarmSetPointBelow = 1.0f;
    d.MainTemp_AlarmDelayMin = 1;
    d.MainTemp_Gain = 1.0f;
    d.MainTemp_LoopSeconds = 300;
    d.MainTemp_K_P = 350.0f;
    d.MainTemp_K_I = 0.75f;
    d.MainTemp_K_D = 5000.0f;
    d.MainTemp_Ilim_30C = 125.0f;
    d.MainTemp_Ilim_40C = 250.0f;
    d.MainTemp_Ilim_50C = 400.0f;
    d.MainTemp_Ilim_60C = 525.0f;
    d.MainTemp_Ilim_70C = 675.0f;
    d.MainTemp_Ilim_Factor = 1.1f;

    for (const ChannelDefaults& c : kChannelDefaults) {
        S_ConfigChannelProfile p = {};
        p.SetPoint = c.set_point;
        p.AlarmSetPoint = c.alarm_set_point;
        p.AlarmDelayMin = 1;
        p.Gain = 1.0f;
        p.LoopSeconds = 10;
        p.K_P = c.k_p;
        p.K_I = c.k_i;
        memcpy(reinterpret_cast<uint8_t*>(&d) + c.block, &p, sizeof(p));
    }
    d.DoorTemp_OffsetFromMainTemp = 1.0f;
    d.Rh_TotalCycleSeconds = 50;
    d.Rh_PiezoOnSeconds = 20;

    strcpy(d.PartId, TLQ_CONFIG_NOT_CONFIGURED);
    applyCurrentFingerprint(&d);
    return destination;
}

void InitConfigToFactoryDefaults(uint32_t serial_number) {
    buildResetRecord(noteKeptByReset(gRamConfig), serial_number);
    copyWithInterruptsDisabled(&gRamConfig, &mConfigWorkA);
    const bool committed = commitConfigSnapshot(&mConfigWorkA);
    gLastConfigCommitSucceeded = committed;
    finishReset(committed, true);
}

// The record that the soft reset stores is built whole in RAM and committed once, as the next
// generation of the live record: a power cut or a failed write at any moment leaves either the
// previous configuration or the reset one in data flash, never bare defaults without the unit's
// identity and calibrations. A merged record that does not validate is not written.
//
// The live record is kept in a snapshot of the reset's own (the Misc thread's): the settings
// screens edit copies of theirs on the GUI thread, which preempts this one, so a shared copy could
// change under the merge.
void InitConfigToSoftFactoryDefaults(uint32_t serial_number) {
    copyWithInterruptsDisabled(&mSoftResetSnapshot, &gRamConfig);
    const S_Config& kept = mSoftResetSnapshot;
    buildResetRecord(noteKeptByReset(kept), serial_number);

    S_Config& m = mConfigWorkA;
    m.Sys_SerialNumber = kept.Sys_SerialNumber;
    m.Sys_MachineType = kept.Sys_MachineType;
    m.Sys_ModelNumber = kept.Sys_ModelNumber;
    copyPartId(m.PartId, kept.PartId);
    m.Ui_TimeZoneSeconds = kept.Ui_TimeZoneSeconds;
    m.Ui_IsDaylightSavingsOn = kept.Ui_IsDaylightSavingsOn;
    m.Ui_IsDisplayTimeMilitary = kept.Ui_IsDisplayTimeMilitary;
    m.Ui_AccessCodes.Operator = kept.Ui_AccessCodes.Operator;
    m.Ui_MainScreenTimeDisplayed = kept.Ui_MainScreenTimeDisplayed;
    m.Door_1_ClosedCounts = kept.Door_1_ClosedCounts;
    m.Door_1_AjarCounts = kept.Door_1_AjarCounts;
    m.Door_2_ClosedCounts = kept.Door_2_ClosedCounts;
    m.Door_2_AjarCounts = kept.Door_2_AjarCounts;
    m.IsTwoDoors = kept.IsTwoDoors;
    m.IsOverRideDoorSw = kept.IsOverRideDoorSw;
    m.Is_4_20_Calibrated = kept.Is_4_20_Calibrated;
    m.Counts_4_ma_Out = kept.Counts_4_ma_Out;
    m.Counts_20_ma_Out = kept.Counts_20_ma_Out;
    m.MainTemp_SetPoint = kept.MainTemp_SetPoint;
    m.MainTemp_IsAlarmEnabled = kept.MainTemp_IsAlarmEnabled;
    m.MainTemp_AlarmSetPoint = kept.MainTemp_AlarmSetPoint;
    m.MainTemp_AlarmSetPointAbove = kept.MainTemp_AlarmSetPointAbove;
    m.MainTemp_AlarmSetPointBelow = kept.MainTemp_AlarmSetPointBelow;
    m.MainTemp_AlarmDelayMin = kept.MainTemp_AlarmDelayMin;
    m.MainTemp_Offset = kept.MainTemp_Offset;
    m.MainTemp_Ilim_30C = kept.MainTemp_Ilim_30C;
    m.MainTemp_Ilim_40C = kept.MainTemp_Ilim_40C;
    m.MainTemp_Ilim_50C = kept.MainTemp_Ilim_50C;
    m.MainTemp_Ilim_60C = kept.MainTemp_Ilim_60C;
    m.MainTemp_Ilim_70C = kept.MainTemp_Ilim_70C;
    applyCurrentFingerprint(&m);
    m.Sys_UpdateCount = kept.Sys_UpdateCount + 1u != 0 ? kept.Sys_UpdateCount + 1u : 1u;

    S_ConfigSemanticStatus status;
    mConfigWorkB = m;
    AppConfigValidateSemantics(&mConfigWorkB, &status);
    const bool commit = status.Findings == 0;
    bool committed = false;
    if (commit) {
        committed = commitConfigSnapshot(&m);
        gLastConfigCommitSucceeded = committed;
    }
    copyWithInterruptsDisabled(&gRamConfig, &m);
    finishReset(committed, commit);
}
