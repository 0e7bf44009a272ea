/*
 * Erasing the log records takes two steps. First a confirmation screen, whose confirm action
 * starts the erase. The start puts up a progress screen and only then raises gIsEraseAllLogRecords
 * for the logging side to act on.
 */
#include "core/AppVariables.h"
#include "earlier/EarlierScreens.h"
#include "legacy/LegacyFatLog.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/service/ServiceScreenSupport.h"
#include "ui/tables/TLQ_Gui_resources.h"

// Offered at operator access; appTwoBtnStartEraseLogRecords is the action behind confirmation, and
// appMenuSettings leads back.
void appEraseLogRecordsConfirm(void) {
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_FRMT_SD_CARD, serviceSettingsReturn(), appMenuSettings,
                    GX_PIXELMAP_ID_T_BT_ARRREV, appTwoBtnStartEraseLogRecords, GX_PIXELMAP_ID_T_BT_CHECKMARK,
                    GX_STRING_ID_S_FRMT_SD_CNFRM, "");
}

void appTwoBtnStartEraseLogRecords(void) {
    newProgressScreen(GX_STRING_ID_T_FORMAT_SD_DRIVE, serviceSettingsReturn(), appMenuSettings,
                      appMenuSettings, GX_STRING_ID_T_ERASE_SD_NO_OFF, "", GX_STRING_ID_T_SD_ERASE_RECORDS,
                      GX_STRING_ID_T_SD_901, GX_STRING_ID_T_OE_902, GX_STRING_ID_T_SD_ERASED_RECORDS);
    // The screen is up and the progress reset: the request is the last word.
    gIsEraseAllLogRecords = 1;
}
