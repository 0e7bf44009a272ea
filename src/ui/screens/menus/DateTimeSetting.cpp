/*
 * Opens the date/time picker on a copy of the clock's current time, with cancel going back to the
 * Settings menu and the checkmark calling the save. The picker edits mTimeSet in place, so the
 * save reads the operator's choice straight from it and hands it to the clock.
 */
#include "ui/screens/menus/DateTimeSetting.h"

#include "clock/RtcClock.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"

struct tm mTimeSet;

void appMenuSettings_DateTime_Change(void) {
    GetTimeDateFromRtc(&mTimeSet);
    (void)newDateTimePickerScreen(OPERATOR_ACCESS, GX_STRING_ID_T_SYS_DATE_TIME,
                                  gx_widget_of(&MenuSettingsScreen), appMenuSettings,
                                  GX_PIXELMAP_ID_T_BT_CANCEL, appMenuSettings_DateTime_Save,
                                  GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_STRING_ID_T_SETDATE_TIME, "", &mTimeSet);
}

void appMenuSettings_DateTime_Save(void) {
    // Only the chosen minute counts: seconds are zeroed, and weekday, day of year and DST are
    // cleared so the request carries nothing left over from the clock read.
    mTimeSet.tm_sec = 0;
    mTimeSet.tm_wday = 0;
    mTimeSet.tm_yday = 0;
    mTimeSet.tm_isdst = 0;
    // A zero result means the clock refused; its message screen's cancel button returns to the
    // settings menu.
    if (RtcRequestTimeSet(&mTimeSet) == 0u) {
        // The clock refuses the time: nothing changes, and the operator is told.
        (void)newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_SYS_DATE_TIME, gx_widget_of(&MenuSettingsScreen),
                              appMenuSettings, GX_PIXELMAP_ID_T_BT_CANCEL, doNothingFunction, 0,
                              GX_STRING_ID_T_INPUT_ERROR, "");
        return;
    }
    appMenuSettings();
}
