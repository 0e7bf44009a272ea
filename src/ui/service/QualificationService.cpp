#include "ui/service/QualificationService.h"

#include <stdio.h>

#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

void appJrwSdqService(uint32_t code) {
    snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512),
             "SD card qualification service %lu\r\rThis service is not available in this firmware.\r\rUse "
             "service 467 for card status or 468 for initialization.",
             static_cast<unsigned long>(code));
    newMsgNavScreen(OPERATOR_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, gx_widget_of(&MenuSettingsScreen),
                    doNothingFunction, 0, appMenuSettings, GX_PIXELMAP_ID_T_BT_OK, 0, S_MsgNav.Cache.char512);
}
