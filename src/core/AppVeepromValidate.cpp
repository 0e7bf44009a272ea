// Semantic validation of a configuration record: decides whether the configuration may drive the
// heater, and repairs the checked record so the findings are explicit.
#include <cmath>
#include <cstring>

#include "core/AppVeeprom.h"

// Latest result of AppConfigValidateSemantics, written only through
// AppConfigPublishSemanticStatus.
S_ConfigSemanticStatus gConfigSemanticStatus;

namespace {

// Gains must be strictly positive; this floor rejects 0 and negative values alike.
constexpr float kGainMin = 0.00001f;
// Time zone offsets in seconds; -43200 to 50400 is UTC-12:00 to UTC+14:00, both ends inclusive.
constexpr int32_t kTimeZoneMin = -43200;
constexpr int32_t kTimeZoneMax = 50400;
// An out-of-range zone falls back to -28800 seconds, UTC-08:00.
constexpr int32_t kTimeZoneDefault = -28800;
// Control loop periods run from 1 to 600 seconds inclusive, for the main channel and the optional
// channels.
constexpr uint32_t kLoopSecondsMin = 1;
constexpr uint32_t kLoopSecondsMax = 600;
// Longest alarm delay accepted, in minutes: 20 passes, 21 disables the alarm.
constexpr uint32_t kAlarmDelayMaxMin = 20;

// Record offsets of the four channel blocks that share one profile layout; steps 3 and 9 walk them
// in this order.
constexpr uint32_t kChannelBlocks[] = {CONFIG_DOOR_TEMP_BLOCK_OFFSET, CONFIG_CO2_BLOCK_OFFSET,
                                       CONFIG_O2_BLOCK_OFFSET, CONFIG_RH_BLOCK_OFFSET};

// Reading the signed alarm flag as unsigned lets normalizeBoolean reject negative values: -1 reads
// as 0xFFFFFFFF, which is above 1.
uint32_t* asWord(int32_t* field) {
    return reinterpret_cast<uint32_t*>(field);
}

// Copies the profile out by byte offset, so the same code serves all four blocks. Changes reach
// the record only through writeChannel.
S_ConfigChannelProfile readChannel(const S_Config& record, uint32_t offset) {
    S_ConfigChannelProfile profile;
    memcpy(&profile, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof(profile));
    return profile;
}

void writeChannel(S_Config& record, uint32_t offset, const S_ConfigChannelProfile& profile) {
    memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &profile, sizeof(profile));
}

// Every check is an inclusive range that also rejects NaN and infinity. The integral-limit anchors
// must not decrease: 30C = 2 with 40C = 1.5 fails, because 1.5 is below the 40C lower bound of 2.
bool validMainProfile(const S_Config& r) {
    return finiteRange(r.MainTemp_SetPoint, 0.0f, 70.1f) && r.MainTemp_LoopSeconds >= kLoopSecondsMin &&
           r.MainTemp_LoopSeconds <= kLoopSecondsMax && finiteRange(r.MainTemp_K_P, kGainMin, 5000.0f) &&
           finiteRange(r.MainTemp_K_I, kGainMin, 5000.0f) &&
           finiteRange(r.MainTemp_K_D, kGainMin, 10000.0f) &&
           finiteRange(r.MainTemp_Gain, kGainMin, 1000.0f) &&
           AppConfigIsMainTempOffsetValid(r.MainTemp_Offset) && std::isfinite(r.MainTemp_UserEnteredOffset) &&
           validCalibration(r.MainTemp_ProbeCalType, r.MainTemp_LowRefValue, r.MainTemp_LowA2d,
                            r.MainTemp_HighRefValue, r.MainTemp_HighA2d) &&
           // The integral-limit anchors rise with temperature.
           finiteRange(r.MainTemp_Ilim_30C, kGainMin, 1000.0f) &&
           finiteRange(r.MainTemp_Ilim_40C, r.MainTemp_Ilim_30C, 1000.0f) &&
           finiteRange(r.MainTemp_Ilim_50C, r.MainTemp_Ilim_40C, 1000.0f) &&
           finiteRange(r.MainTemp_Ilim_60C, r.MainTemp_Ilim_50C, 1000.0f) &&
           finiteRange(r.MainTemp_Ilim_70C, r.MainTemp_Ilim_60C, 1000.0f) &&
           finiteRange(r.MainTemp_Ilim_Factor, kGainMin, 1000.0f);
}

} // namespace

// NaN and infinities fail, and both bounds are inclusive, so finiteRange(70.1f, 0.0f, 70.1f) is
// true.
bool finiteRange(float value, float minimum, float maximum) {
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

// 0 and 1 are kept. Any other value becomes 0 and raises the boolean finding.
void normalizeBoolean(uint32_t* word, S_ConfigSemanticStatus* status) {
    if (*word > 1u) {
        *word = 0;
        status->Findings |= CONFIG_FINDING_INVALID_BOOLEAN;
        status->Changed = 1;
    }
}

// Counts a flag only if it was set, so clearing the same flag twice counts once. It raises no
// finding; each caller adds the finding for its own cause.
void inhibitControl(uint32_t* flag, S_ConfigSemanticStatus* status) {
    if (*flag != 0) {
        *flag = 0;
        status->Changed = 1;
        status->ControlsInhibited += 1;
    }
}

// Clears all five control-enable flags: the main channel plus the four optional channels.
void inhibitAllControls(S_Config* record, S_ConfigSemanticStatus* status) {
    inhibitControl(&record->MainTemp_IsControlEnabled, status);
    inhibitControl(&record->DoorTemp_IsControlEnabled, status);
    inhibitControl(&record->CO2_IsControlEnabled, status);
    inhibitControl(&record->O2_IsControlEnabled, status);
    inhibitControl(&record->Rh_IsControlEnabled, status);
}

// Only the type is range-checked (0 to 3); the reference points need only be finite, in any order.
bool validCalibration(float probe_cal_type, float low_ref, float low_a2d, float high_ref, float high_a2d) {
    return finiteRange(probe_cal_type, 0.0f, 3.0f) && std::isfinite(low_ref) && std::isfinite(low_a2d) &&
           std::isfinite(high_ref) && std::isfinite(high_a2d);
}

// Unlike the main profile, the optional K_P, K_I and K_D may be 0. The set point and both offsets
// must lie within ±100.
bool validOptionalProfile(const S_ConfigChannelProfile* p) {
    return p->LoopSeconds >= kLoopSecondsMin && p->LoopSeconds <= kLoopSecondsMax &&
           finiteRange(p->SetPoint, -100.0f, 100.0f) && finiteRange(p->Gain, kGainMin, 1000.0f) &&
           finiteRange(p->Offset, -100.0f, 100.0f) && finiteRange(p->UserEnteredOffset, -100.0f, 100.0f) &&
           finiteRange(p->K_P, 0.0f, 5000.0f) && finiteRange(p->K_I, 0.0f, 5000.0f) &&
           finiteRange(p->K_D, 0.0f, 10000.0f) &&
           validCalibration(p->ProbeCalType, p->LowRefValue, p->LowA2d, p->HighRefValue, p->HighA2d);
}

bool AppConfigIsMainTempOffsetValid(float offset) {
    return finiteRange(offset, MAIN_TEMP_OFFSET_MIN_C, MAIN_TEMP_OFFSET_MAX_C);
}

// Returns the global itself; a read through this pointer does not use the sequence counter that
// AppConfigCopySemanticStatus checks.
const S_ConfigSemanticStatus* AppConfigGetSemanticStatus(void) {
    return &gConfigSemanticStatus;
}

// A null record yields an identity finding with commissioning required, and nothing is published.
// Otherwise the record is checked and repaired in place, the result is published, and then it is
// copied to status_out if one is given.
void AppConfigValidateSemantics(S_Config* record, S_ConfigSemanticStatus* status_out) {
    if (record == nullptr) {
        if (status_out != nullptr) {
            *status_out = S_ConfigSemanticStatus{};
            status_out->Findings = CONFIG_FINDING_MODEL_IDENTITY;
            status_out->CommissioningRequired = 1;
        }
        return;
    }
    const S_ConfigSemanticStatus s = AppConfigCheckSemantics(record);
    AppConfigPublishSemanticStatus(&s);
    if (status_out != nullptr) {
        *status_out = s;
    }
}

// Repairs the record in place; record must not be null. The order matters: the part ID is
// terminated before strcmp reads it, and booleans are normalized before steps 6 and 9 test
// IsEnabled, so a stored 7 becomes 0 and control is then inhibited. Changed reports any edit to
// the record, and Findings collects bits.
S_ConfigSemanticStatus AppConfigCheckSemantics(S_Config* record) {
    S_ConfigSemanticStatus s = {};
    S_Config& r = *record;

    // 1. The part ID is a terminated text.
    if (memchr(r.PartId, 0, sizeof(r.PartId)) == nullptr) {
        // Forcing the last byte to NUL keeps the strcmp in step 2 within the 64 bytes.
        r.PartId[sizeof(r.PartId) - 1] = 0;
        s.Findings |= CONFIG_FINDING_MODEL_IDENTITY;
        s.Changed = 1;
    }

    // 2. Model identity.
    const bool identity_valid =
        AppConfigHasCurrentFingerprint(&r) && r.Sys_ModelNumber < TLQ_MODEL_COUNT && r.PartId[0] != 0;
    // Without a valid identity, every control is switched off. The model number is reset to 0 only
    // when it is out of range.
    if (!identity_valid) {
        s.Findings |= CONFIG_FINDING_MODEL_IDENTITY;
        s.CommissioningRequired = 1;
        if (r.Sys_ModelNumber >= TLQ_MODEL_COUNT) {
            r.Sys_ModelNumber = 0;
            s.Changed = 1;
        }
        inhibitAllControls(&r, &s);
    } else if (r.Sys_ModelNumber == 0 || strcmp(r.PartId, TLQ_CONFIG_NOT_CONFIGURED) == 0) {
        // A valid identity with model 0 or the placeholder text still needs commissioning, but it
        // is not a finding and the controls stay as stored.
        s.CommissioningRequired = 1;
    }

    // 3. Booleans.
    normalizeBoolean(&r.Ui_IsDaylightSavingsOn, &s);
    normalizeBoolean(&r.Ui_IsDisplayTimeMilitary, &s);
    normalizeBoolean(&r.Ui_IsMetric, &s);
    normalizeBoolean(&r.IsTwoDoors, &s);
    normalizeBoolean(&r.IsOverRideDoorSw, &s);
    normalizeBoolean(&r.MainTemp_IsEnabled, &s);
    normalizeBoolean(&r.MainTemp_IsControlEnabled, &s);
    normalizeBoolean(asWord(&r.MainTemp_IsAlarmEnabled), &s); // negative values are invalid too
    // Each block is copied out, normalized and written back whole.
    for (const uint32_t block : kChannelBlocks) {
        S_ConfigChannelProfile p = readChannel(r, block);
        normalizeBoolean(&p.IsEnabled, &s);
        normalizeBoolean(&p.IsControlEnabled, &s);
        normalizeBoolean(&p.IsAlarmEnabled, &s);
        writeChannel(r, block, p);
    }

    // 4. Display settings.
    if (r.Ui_TimeZoneSeconds < kTimeZoneMin || r.Ui_TimeZoneSeconds > kTimeZoneMax) {
        r.Ui_TimeZoneSeconds = kTimeZoneDefault;
        s.Findings |= CONFIG_FINDING_UI_VALUE;
        s.Changed = 1;
    }
    // Values above 8 name no clock format and are reset to none.
    if (r.Ui_MainScreenTimeDisplayed > MAIN_TIME_DISPLAY_DDMMM_HHMM_24) {
        r.Ui_MainScreenTimeDisplayed = MAIN_TIME_DISPLAY_NONE;
        s.Findings |= CONFIG_FINDING_UI_VALUE;
        s.Changed = 1;
    }

    // 5. Door sensor type and 4-20 mA calibration state.
    if (r.Door_SensorType > DOOR_SENSOR_TYPE_SWITCH) {
        // The sensor type is left as stored; only main and door control are inhibited.
        s.Findings |= CONFIG_FINDING_CALIBRATION;
        inhibitControl(&r.MainTemp_IsControlEnabled, &s);
        inhibitControl(&r.DoorTemp_IsControlEnabled, &s);
    }
    // Valid values are 0 to 3, the two calibration bits; 4 or more clears both.
    if (r.Is_4_20_Calibrated > 3u) {
        r.Is_4_20_Calibrated = 0;
        s.Findings |= CONFIG_FINDING_CALIBRATION;
        s.Changed = 1;
    }

    // 6. No control of a disabled channel.
    if (r.MainTemp_IsEnabled == 0) {
        // Optional channels get the same rule in step 9.
        inhibitControl(&r.MainTemp_IsControlEnabled, &s);
    }

    // 7. Main temperature profile.
    if (!validMainProfile(r)) {
        // Any failing field inhibits main control; the values themselves are left as stored.
        s.Findings |= CONFIG_FINDING_MAIN_TEMP_PROFILE | CONFIG_FINDING_CALIBRATION;
        inhibitControl(&r.MainTemp_IsControlEnabled, &s);
    }

    // 8. Main temperature alarm.
    if (r.MainTemp_IsAlarmEnabled != 0 && !(finiteRange(r.MainTemp_AlarmSetPointAbove, 0.0f, 100.0f) &&
                                            finiteRange(r.MainTemp_AlarmSetPointBelow, 0.0f, 100.0f) &&
                                            r.MainTemp_AlarmDelayMin <= kAlarmDelayMaxMin)) {
        // Only the alarm is turned off; control is not affected.
        r.MainTemp_IsAlarmEnabled = 0;
        s.Findings |= CONFIG_FINDING_MAIN_TEMP_PROFILE;
        s.Changed = 1;
    }

    // 9. Optional channels.
    for (const uint32_t block : kChannelBlocks) {
        S_ConfigChannelProfile p = readChannel(r, block);
        // A disabled channel keeps no control enable, as step 6 does for the main channel.
        if (p.IsEnabled == 0) {
            inhibitControl(&p.IsControlEnabled, &s);
        }
        // The profile is checked even for a disabled channel, so bad values raise findings either
        // way.
        if (!validOptionalProfile(&p)) {
            s.Findings |= CONFIG_FINDING_OPTIONAL_PROFILE | CONFIG_FINDING_CALIBRATION;
            inhibitControl(&p.IsControlEnabled, &s);
        }
        if (p.IsAlarmEnabled != 0 &&
            !(finiteRange(p.AlarmSetPoint, 0.0f, 100.0f) && p.AlarmDelayMin <= kAlarmDelayMaxMin)) {
            p.IsAlarmEnabled = 0;
            s.Findings |= CONFIG_FINDING_OPTIONAL_PROFILE;
            s.Changed = 1;
        }
        // Writing back inside each pass lets step 10 read Rh_IsControlEnabled from the record with
        // step 9's changes included.
        writeChannel(r, block, p);
    }

    // 10. Humidity cycle.
    if (r.Rh_TotalCycleSeconds == 0 || r.Rh_TotalCycleSeconds < r.Rh_PiezoOnSeconds) {
        // A cycle of 0 seconds, or one shorter than the piezo on time (for example a total of 10
        // with 12 on), inhibits humidity control.
        s.Findings |= CONFIG_FINDING_OPTIONAL_PROFILE;
        inhibitControl(&r.Rh_IsControlEnabled, &s);
    }

    // Left at zero; this check reports no start-up events.
    s.StartupEvents = 0;
    return s;
}
