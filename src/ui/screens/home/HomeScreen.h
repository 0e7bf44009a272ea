// The home screen: the chamber temperature in large digits, the set point, the heater activity
// bar and the date and time, refreshed once a second from the home screen's 100 ms timer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define MAIN_SCREEN_REFRESH_EVENTS 10u // timer events per one-second refresh
#define HEATER_BAR_ACTIVE_TICKS 24     // heater on-time (ms per second) above which the lower bar shows
#define DATE_TIME_TEXT_CHARS 64

// Timer events since the last one-second refresh, and one-second refreshes so far.
extern uint32_t mCycleCount;
extern uint32_t mBlinkCount;

// Service switches of the diagnostics line (set by the service codes): the control step's terms
// and the converter counts, or the USB drive's mount state and plug counts.
extern volatile uint32_t gIsShowMainScreenDiagnostics;
extern volatile uint32_t gIsShowUsbMountDiagnostics;

// The date and time in the configured format (Ui_MainScreenTimeDisplayed) into `text`.
void buildDateTimeDisplayVal(char* text, size_t size);
