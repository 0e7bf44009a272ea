/*
 * Plain decision functions for the service screens: each takes its inputs as arguments and returns
 * or writes its result, and the only state they share is the scratch copy used by the
 * configuration check.
 */
#include "ui/service/ServiceRules.h"

#include <stdio.h>

#include "core/AppVeeprom.h"
#include "ui/screens/settings/UnitIdentity.h"

namespace {
// The live record's copy for its own check (a record is too large for the GUI thread's stack).
S_Config mCurrentCopy;
} // namespace

// Findings is a bit mask, so the test keeps only the bits that are new in the candidate. Before
// 0b0101 and after 0b0100 passes; after 0b0110 leaves 0b0010 and fails. The live record is copied
// first so that the check cannot alter it.
bool serviceEntryKeepsConfigurationValid(const S_Config* current, S_Config* candidate) {
    mCurrentCopy = *current;
    const uint32_t before = AppConfigCheckSemantics(&mCurrentCopy).Findings;
    const uint32_t after = AppConfigCheckSemantics(candidate).Findings;
    return (after & ~before) == 0u;
}

float serviceFloatSaveValue(float entry, float maximum) {
    // Example: an entry of 1.2345 with maximum 2.0 stores about 1.23455, and an entry at the
    // maximum stores the maximum.
    const float stored = entry + SERVICE_FLOAT_SAVE_EPSILON;
    return stored > maximum ? maximum : stored;
}

bool areCalValuesInLimits(uint32_t closed, uint32_t open, uint32_t* range) {
    *range = closed > open ? closed - open : open - closed;
    return *range >= DOOR_CALIBRATION_MIN_RANGE;
}

uint32_t doorCalibrationThreshold(uint32_t closed, uint32_t open) {
    uint32_t range = 0;
    areCalValuesInLimits(closed, open, &range);
    // Example: closed 100 and open 200 give a range of 100 and a threshold of 150; closed 200 and
    // open 100 also give 150.
    return closed < open ? closed + range / 2u : closed - range / 2u;
}

uint32_t loopCalibratedMarks(uint32_t marks, uint32_t point) {
    const uint32_t other = point == LOOP_CALIBRATED_4MA ? LOOP_CALIBRATED_20MA : LOOP_CALIBRATED_4MA;
    return (marks & other) | point;
}

float temperatureOffsetStep(float offset, bool up) {
    if (up) {
        const float next = offset + TEMPERATURE_OFFSET_STEP;
        return next > MAIN_TEMP_OFFSET_MAX_C ? MAIN_TEMP_OFFSET_MAX_C : next;
    }
    const float next = offset - TEMPERATURE_OFFSET_STEP;
    return next < MAIN_TEMP_OFFSET_MIN_C ? MAIN_TEMP_OFFSET_MIN_C : next;
}

void clockCalibrationReportLine(uint32_t direction, uint32_t step, char* text, size_t size) {
    if (direction == CLOCK_ADJUST_NONE) {
        snprintf(text, size, "Disabled");
    } else if ((direction == CLOCK_ADJUST_ADD || direction == CLOCK_ADJUST_SUBTRACT) &&
               step < TIME_CALIBRATION_STRINGS) {
        snprintf(text, size, direction == CLOCK_ADJUST_ADD ? "Add %s." : "Subtract %s.",
                 p2TimeCalibrationStrings[step]);
    } else {
        snprintf(text, size, "Unknown Status");
    }
}
