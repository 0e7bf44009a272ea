// The system date and time setting: the date/time picker at the operator level, opened from the
// Settings and Functions menu with the clock's time. The save asks the clock's owner to set the
// chosen minute with the seconds at 0 (the configuration is not saved: the clock keeps the time)
// and returns to the menu; a time the clock refuses (the picker offers none) is not asked for and
// the input error message says so.
// GUI system thread only.
#pragma once

#include <time.h>

// The working copy of the date and time the picker edits.
extern struct tm mTimeSet;

void appMenuSettings_DateTime_Change(void);
void appMenuSettings_DateTime_Save(void);
