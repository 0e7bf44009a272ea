// The chamber set point editor: the data-entry screen in set-point mode (plus stops at 70.0),
// opened from the Temperature Control menu and from the home screen's set point button at the
// operator level. The save stores the value into the live configuration, asks the Misc thread to
// save it, gives the control loop its new integral limit and holds the temperature alarm off for
// 900 s while the chamber reaches the new set point; cancel changes nothing. GUI system thread
// only.
#pragma once

#define MIN_TEMP_SET_POINT 0.0f
#define MAX_TEMP_SET_POINT 70.1f
#define TEMP_DEFAULT_SET_POINT 37.4f
#define SECONDS_ALLOWED_TO_REACH_TEMPERATURE 900u

// From the Temperature Control menu (back to it), and from the home screen (back home).
void appMenuTempCtrl_Setpoint_Change(void);
void appMain_TemperatureSetpoint_Change(void);
// The two saves.
void appMenuTempCtrl_Setpoint_Save(void);
void appDataEntrySaveFloatMainTempSetPoint(void);
