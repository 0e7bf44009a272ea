// The home screen: the chamber temperature in large digits, the set point, the heater activity
// bar, the date and time in the configured format, the alarm indicators with the mute button, the
// clock calibration's status lines, the diagnostics line and the recording marker; its buttons
// open the set point, the settings menu, the alarm settings and the chart.
//
// The chart button is enabled once the chart cache's first load has ended. appGraphTemp, behind
// the button, the review command word's GRAPH_REVIEW_COMMAND_OPEN (taken on the next 100 ms timer
// event and cleared) and the loading screen's timer, opens the chart when the cache is loaded and
// not being written (even publication counter), the load error message when the load failed, and
// the loading screen otherwise.
//
// The screen refreshes once a second from a timer of its own (MAIN_SCREEN_REFRESH_TIMER, every 5
// ticks, each tenth event a refresh), which it starts whenever it is attached: however it was
// opened (appMain's 5 / 5, or a message's return with the idle time-out) it keeps refreshing, and
// the screen manager stops the timer with the screen when another replaces it. The per-screen
// timer the opener started does nothing here.
//
// GUI system thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ui/tables/TLQ_Gui_resources.h"

#define MAIN_SCREEN_REFRESH_TIMER 102u // the home screen's own refresh timer
#define MAIN_SCREEN_REFRESH_EVENTS 10u // timer events per one-second refresh
#define HEATER_BAR_ACTIVE_TICKS 24     // heater on-time (ms per second) above which the lower bar shows
#define DATE_TIME_TEXT_CHARS 64
#define HOME_DIAGNOSTIC_TEXT_CHARS 20
#define LOAD_GRAPH_DATA_FIRST_TICKS 50 // the loading screen's first try (its opener restarts it at 5 / 5)
// The converter counts of the diagnostics line need the smaller font to fit their prompt.
#define HOME_COUNTS_FONT GX_FONT_ID_NS_BOLD_24

// Timer events since the last one-second refresh, and one-second refreshes so far.
extern uint32_t mCycleCount;
extern uint32_t mBlinkCount;

// Service switches of the diagnostics line (set by the service codes): the control step's terms
// and the converter counts, or the USB drive's mount state and plug counts.
extern volatile uint32_t gIsShowMainScreenDiagnostics;
extern volatile uint32_t gIsShowUsbMountDiagnostics;

// The chamber temperature as the home screen shows it: no decimals above 99 degrees, one below.
void homeTemperatureText(char* text, size_t size, float celsius);
// The date and time in the configured format (Ui_MainScreenTimeDisplayed) into `text`.
void buildDateTimeDisplayVal(char* text, size_t size);
// The same for a given calendar time and format (empty for "none" and unknown formats).
void homeDateTimeText(char* text, size_t size, uint32_t format, const struct tm* time);

// The chart button: the chart, the load error message or the loading screen (see above).
void appGraphTemp(void);
// True when the chart may open now: first load ended, complete, cache not being written.
bool chartCacheReadyToShow(void);
