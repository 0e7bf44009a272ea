// The value rules of the entry screens as plain functions: what the ten-key accepts and shows,
// the steps, limits and texts of the data-entry screen, the bounds of the list screens and the
// fields of the date/time picker. The screens (TenKeyScreen, DataEntryScreen, ...) map their
// buttons to these; nothing here touches the GUI layer.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

// ----- ten-key -----
// An unsigned entry holds neither "-" nor "." (an empty entry is good).
bool tenKeyUintTextGood(const char* text);
// A decimal entry has no "-" after its first character and at most one ".".
bool tenKeyFloatTextGood(const char* text);
// The start text of an unsigned entry: the number, or nothing for 0.
void tenKeyUintStartText(uint32_t start, char* text, size_t size);
// The start text of a decimal entry: eight characters at least with four decimals ("%8.4f",
// " 37.4000"), or as many decimals (up to nine) as it takes to give the stored value back when the
// text is read again, so that confirming an untouched entry keeps the value. A negative value has
// no leading spaces (its "-" comes first, as a good decimal entry needs).
void tenKeyFloatStartText(float start, char* text, size_t size);
// Room for a start text.
#define TEN_KEY_START_TEXT_CHARS 50u
// Reads an unsigned entry: digits only, an empty entry is 0; false for anything else and for a
// number beyond 32 bits.
bool tenKeyParseUint(const char* text, uint32_t* value);
// Reads a decimal entry: a good decimal text holding at least one digit, read whole; false else.
bool tenKeyParseFloat(const char* text, float* value);

// ----- data entry -----
#define DATA_ACCEL_COUNT 50u
#define MINUS_BUTTON_PUSHED 0u
#define PLUS_BUTTON_PUSHED 1u

// The step of a held plus or minus button after `up` and `down` repeats: 0.1 (decimal) or 1
// (integer), one more of it for every DATA_ACCEL_COUNT repeats once a count exceeds
// DATA_ACCEL_COUNT (plus first).
float dataEntryFloatStep(uint32_t up, uint32_t down);
int32_t dataEntryIntStep(uint32_t up, uint32_t down);
// One step of a decimal value: minus goes down to `min` at most; plus up to `max`, or, for the
// set point, up to max - 0.1 (the value stays when even that lies beyond max).
float dataEntryFloatAdjust(uint32_t direction, float old, float min, float max, float step, bool is_setpoint);
// One step of an integer value: plus only when the result stays within `max`; minus by the step,
// or by 1 when the step is larger than the (positive) value, only when the result stays within
// `min`. Otherwise the value stays.
int32_t dataEntryIntAdjust(uint32_t direction, int32_t old, int32_t min, int32_t max, int32_t step);
// `requested` when it lies within [min, max], else `def`.
float rangeCheckFloatOneDpVal(float requested, float min, float max, float def);
int32_t rangeCheckIntVal(int32_t requested, int32_t min, int32_t max, int32_t def);
// Exactly 0 for a value strictly between -0.1 and 0.1 (never shown as "-0.0"), else the value.
float dataEntryWithoutMinusZero(float value);

// ----- lists -----
// A start index no further than the last index.
uint32_t listIndexClamp(uint32_t index, uint32_t max_index);
// The next index up (stays at max_index) and down (stays at 0).
uint32_t listIndexUp(uint32_t index, uint32_t max_index);
uint32_t listIndexDown(uint32_t index);
// Copies at most `source_size` bytes of `source` (which may lack its NUL) into `text` of `size`
// bytes, always terminated; a null source gives an empty text.
void listEntryCopy(char* text, size_t size, const char* source, size_t source_size);

// ----- date/time picker -----
// The years the clock can be set to that the picker offers: 2017 to 2098.
#define PICKER_YEAR_MIN 117 // tm_year
#define PICKER_YEAR_MAX 198
// Days of month `mon` (0..11) in year 1900 + `year`.
int pickerDaysInMonth(int mon, int year);
// Brings every field the picker shows into its range: the year into 2017..2098, the day to at
// most the month's length (and at least 1), month, hour and minute into theirs.
void pickerClamp(struct tm* time);
// The picker's fields and their buttons.
typedef enum E_PickerField {
    PICKER_MONTH = 0,
    PICKER_DAY = 1,
    PICKER_YEAR = 2,
    PICKER_HOUR = 3,
    PICKER_MINUTE = 4,
} E_PickerField;
// One step of a field (the integer rule with step 1: at a limit the value stays), then the clamp.
void pickerStep(struct tm* time, E_PickerField field, uint32_t direction);
