// The message, warning and progress screens. Until their screen logic is built they show their
// tables as drawn, keep the header's model text and return home on their timer.
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

UINT MsgNavScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &MsgNavScreen.MsgNavScreen_Header);
}

UINT SelectWarningMsgScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr,
                                        &SelectWarningMsgScreen.SelectWarningMsgScreen_Header);
}

UINT ProgressScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &ProgressScreen.ProgressScreen_Header);
}
