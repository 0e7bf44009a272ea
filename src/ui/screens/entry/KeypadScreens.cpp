// The ten-key and keyboard entry screens. Until their screen logic is built they show their
// tables as drawn, keep the header's model text and return home after their idle time-out.
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

UINT TenKeyScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &TenKeyScreen.TenKeyScreen_Header);
}

UINT KeyboardScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &KeyboardScreen.KeyboardScreen_Header);
}
