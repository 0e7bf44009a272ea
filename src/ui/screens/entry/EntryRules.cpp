/*
 * Holds the pure value rules that the entry screens call: which ten-key texts are well formed and
 * how they are read, the step sizes and bounded adjustments of the data-entry buttons, bounded
 * list indexes with a bounded string copy, and the date/time picker's field ranges. The picker
 * functions are built on the integer rule: pickerStep clamps, makes one dataEntryIntAdjust step of
 * size 1, and clamps again. None of these functions keeps state between calls, and none of them
 * touches the GUI.
 */
#include "ui/screens/entry/EntryRules.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Returns low for anything below the range and high for anything above it; callers pass low <=
// high.
int clampInt(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// ----- ten-key -----

bool tenKeyUintTextGood(const char* text) {
    // An empty text has neither character, so it passes as good.
    return strchr(text, '-') == nullptr && strchr(text, '.') == nullptr;
}

bool tenKeyFloatTextGood(const char* text) {
    // A minus sign is allowed only at position 0: "-1.5" passes, and "1-5" fails. Skipping the
    // first character is guarded so that an empty text is not read past its NUL.
    if (text[0] != '\0' && strchr(text + 1, '-') != nullptr) {
        return false;
    }
    const char* dot = strchr(text, '.');
    // Allows at most one dot: "1.2.3" finds a second dot after the first and fails.
    return dot == nullptr || strchr(dot + 1, '.') == nullptr;
}

void tenKeyUintStartText(uint32_t start, char* text, size_t size) {
    // Zero starts the entry empty rather than with a "0" the user would have to delete first.
    if (start == 0u) {
        text[0] = '\0';
        return;
    }
    snprintf(text, size, "%lu", static_cast<unsigned long>(start));
}

void tenKeyFloatStartText(float start, char* text, size_t size) {
    // A negative value is not padded: a "-" after a space would make the entry malformed.
    const int width = start < 0.0f ? 0 : 8;
    // Tries 4 to 9 decimals until the text reads back as exactly the stored float; 37.4f gives "
    // 37.4000" at the first try. If none reads back exactly, the 9-decimal text is the one left
    // behind.
    for (int decimals = 4; decimals <= 9; ++decimals) {
        snprintf(text, size, "%*.*f", width, decimals, static_cast<double>(start));
        if (strtof(text, nullptr) == start) {
            return;
        }
    }
}

bool tenKeyParseUint(const char* text, uint32_t* value) {
    // Accumulates in 64 bits and checks after every digit, so "4294967296" is rejected before the
    // cast; on failure, *value is not written.
    uint64_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        // An empty text skips the loop and yields 0 with true.
        n = n * 10u + static_cast<uint64_t>(*p - '0');
        if (n > 0xFFFFFFFFull) {
            return false;
        }
    }
    *value = static_cast<uint32_t>(n);
    return true;
}

bool tenKeyParseFloat(const char* text, float* value) {
    if (!tenKeyFloatTextGood(text) || strpbrk(text, "0123456789") == nullptr) {
        return false;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        // The spaces allowed here are the leading padding of a start text; strtof skips them. A
        // trailing space stops strtof early and fails the end check below.
        if ((*p < '0' || *p > '9') && *p != '.' && *p != '-' && *p != ' ') {
            return false;
        }
    }
    char* end = nullptr;
    const float v = strtof(text, &end);
    if (end == text || *end != '\0') {
        return false;
    }
    *value = v;
    return true;
}

// ----- data entry -----

float dataEntryFloatStep(uint32_t up, uint32_t down) {
    if (up > DATA_ACCEL_COUNT) {
        // The up count takes priority over the down count. With up = 120, the step is 0.1 + 0.1 *
        // (120 / 50) = 0.3.
        return 0.1f + 0.1f * static_cast<float>(up / DATA_ACCEL_COUNT);
    }
    if (down > DATA_ACCEL_COUNT) {
        return 0.1f + 0.1f * static_cast<float>(down / DATA_ACCEL_COUNT);
    }
    return 0.1f;
}

int32_t dataEntryIntStep(uint32_t up, uint32_t down) {
    if (up > DATA_ACCEL_COUNT) {
        // With up = 120, the step is 1 + 120 / 50 = 3; at 50 or fewer repeats, the step stays 1.
        return 1 + static_cast<int32_t>(up / DATA_ACCEL_COUNT);
    }
    if (down > DATA_ACCEL_COUNT) {
        return 1 + static_cast<int32_t>(down / DATA_ACCEL_COUNT);
    }
    return 1;
}

float dataEntryFloatAdjust(uint32_t direction, float old, float min, float max, float step,
                           bool is_setpoint) {
    if (direction == MINUS_BUTTON_PUSHED) {
        const float next = old - step;
        return next < min ? min : next;
    }
    // For a set point with max 30.0, the top is 29.9: from 29.85 plus 0.1, the value is capped at
    // 29.9.
    const float top = is_setpoint ? max - 0.1f : max;
    if (is_setpoint && top > max) {
        return old;
    }
    const float next = old + step;
    return next > top ? top : next;
}

int32_t dataEntryIntAdjust(uint32_t direction, int32_t old, int32_t min, int32_t max, int32_t step) {
    // Widening to 64 bits keeps old + step and old - step from overflowing before they are
    // compared with the limits.
    const int64_t wide_old = old;
    if (direction == PLUS_BUTTON_PUSHED) {
        const int64_t next = wide_old + step;
        // Unlike the float rule, this refuses rather than caps: old 10, step 3, max 12 gives 13,
        // so the value stays at 10.
        return next <= max ? static_cast<int32_t>(next) : old;
    }
    int64_t next = 0;
    if (step > old) {
        // A step larger than the value steps down by one instead: old 2, step 5 gives 1. Old 0
        // stays at 0, and the check against min then decides.
        next = old > 0 ? wide_old - 1 : wide_old;
    } else {
        next = wide_old - step;
    }
    return next >= min ? static_cast<int32_t>(next) : old;
}

float rangeCheckFloatOneDpVal(float requested, float min, float max, float def) {
    return requested >= min && requested <= max ? requested : def;
}

int32_t rangeCheckIntVal(int32_t requested, int32_t min, int32_t max, int32_t def) {
    return requested >= min && requested <= max ? requested : def;
}

float dataEntryWithoutMinusZero(float value) {
    // -0.04 becomes exactly 0.0, so it cannot be formatted as "-0.0".
    return value > -0.1f && value < 0.1f ? 0.0f : value;
}

// ----- lists -----

uint32_t listIndexClamp(uint32_t index, uint32_t max_index) {
    return index > max_index ? max_index : index;
}

uint32_t listIndexUp(uint32_t index, uint32_t max_index) {
    return index < max_index ? index + 1u : max_index;
}

uint32_t listIndexDown(uint32_t index) {
    return index > 0u ? index - 1u : 0u;
}

void listEntryCopy(char* text, size_t size, const char* source, size_t source_size) {
    if (size == 0u) {
        return;
    }
    size_t length = 0;
    if (source != nullptr) {
        // Stops at whichever comes first: source_size, one byte short of size to leave room for
        // the NUL, or the source's own NUL. With size 4, "ABCDEF" gives "ABC".
        while (length < source_size && length + 1u < size && source[length] != '\0') {
            ++length;
        }
        memcpy(text, source, length);
    }
    text[length] = '\0';
}

// ----- date/time picker -----

int pickerDaysInMonth(int mon, int year) {
    // kDays is indexed by the clamped month, so out-of-range input cannot read past the table; for
    // example, year 124 is 2024, a leap year, so month 1 gives 29.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int y = 1900 + year;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int m = clampInt(mon, 0, 11);
    return m == 1 && leap ? 29 : kDays[m];
}

void pickerClamp(struct tm* time) {
    // Year and month are clamped before the day because the day's upper limit depends on both.
    time->tm_year = clampInt(time->tm_year, PICKER_YEAR_MIN, PICKER_YEAR_MAX);
    time->tm_mon = clampInt(time->tm_mon, 0, 11);
    time->tm_mday = clampInt(time->tm_mday, 1, pickerDaysInMonth(time->tm_mon, time->tm_year));
    time->tm_hour = clampInt(time->tm_hour, 0, 23);
    time->tm_min = clampInt(time->tm_min, 0, 59);
}

void pickerStep(struct tm* time, E_PickerField field, uint32_t direction) {
    // Clamping first hands dataEntryIntAdjust an in-range value, so a step moves from a valid
    // date.
    pickerClamp(time);
    switch (field) {
    case PICKER_MONTH:
        // At a limit the value stays rather than wrapping: December plus stays December.
        time->tm_mon = dataEntryIntAdjust(direction, time->tm_mon, 0, 11, 1);
        break;
    case PICKER_DAY:
        time->tm_mday = dataEntryIntAdjust(direction, time->tm_mday, 1,
                                           pickerDaysInMonth(time->tm_mon, time->tm_year), 1);
        break;
    case PICKER_YEAR:
        time->tm_year = dataEntryIntAdjust(direction, time->tm_year, PICKER_YEAR_MIN, PICKER_YEAR_MAX, 1);
        break;
    case PICKER_HOUR:
        time->tm_hour = dataEntryIntAdjust(direction, time->tm_hour, 0, 23, 1);
        break;
    case PICKER_MINUTE:
        time->tm_min = dataEntryIntAdjust(direction, time->tm_min, 0, 59, 1);
        break;
    }
    // A month or year step can leave the day beyond its month's length; for example, 31 March plus
    // one month gives 31 April, which this clamp turns into 30 April.
    pickerClamp(time);
}
