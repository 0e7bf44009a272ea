// The date/time picker (DateTimePickerScreen): month, day, year, hour and minute of a calendar
// record with plus and minus buttons. It edits a copy of its own and writes the five fields back
// into the caller's record only when the enter button (task button 9) is pressed, before the enter
// callback runs; cancel leaves the caller's record as it was. It offers only dates the clock can be
// set to: years 2017 to 2098 and no day beyond its month's length. Seconds are neither shown nor
// changed. GUI system thread only.
#pragma once

#include <time.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

typedef struct S_DateTimePickerScreenCache {
    struct tm* p2S_Time; // the caller's record
    struct tm EditTime;  // the copy being edited
    char charDayPad[3];
    char charYearPad[6];
    char charHourPad[3];
    char charMinutePad[3];
} S_DateTimePickerScreenCache;

typedef struct S_DateTimePickerScreen {
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdTitle;
    const char* p2Title;
    S_DateTimePickerScreenCache Cache;
} S_DateTimePickerScreen;

extern S_DateTimePickerScreen S_DateTimePicker;
// Month names, "Jan" to "Dec".
extern const char monthStrings[12][4];

// Stores the arguments, copies the caller's record (brought into the picker's ranges) and opens
// the screen through the access gate with the idle time-out. Returns the gate's result (0: opened).
UINT newDateTimePickerScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                             GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle,
                             const char* p2Title, struct tm* p2S_Time);
// Shows the copy being edited.
void updateDateTimeValuesOnScreen(void);
