// The value-choosing screens: data entry, select from list, select file and the date/time
// picker. For now their records hold only what the screen manager and the home screen use.
#pragma once

#include <stdbool.h>

typedef struct S_DataEntryScreenCache {
    bool isSetpoint; // the value being edited is the temperature set point
} S_DataEntryScreenCache;

typedef struct S_DataEntryScreen {
    S_DataEntryScreenCache Cache;
} S_DataEntryScreen;

// The data-entry screen's record.
extern S_DataEntryScreen S_DataEntry;
