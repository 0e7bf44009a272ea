// The value-choosing screens. Until their screen logic is built they show their tables as drawn,
// keep the header's model text and return home after their idle time-out.
#include "ui/screens/entry/DataEntryScreens.h"

#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_DataEntryScreen S_DataEntry;

UINT DataEntryScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &DataEntryScreen.DataEntryScreen_Header);
}

UINT SelectFromListScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &SelectFromListScreen.SelectFromListScreen_Header);
}

UINT SelectFileScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &SelectFileScreen.SelectFileScreen_Header);
}

UINT DateTimePickerScreenHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &DateTimePickerScreen.DateTimePickerScreen_Header);
}

// The plus and minus buttons of the value-choosing screens; for now a plain repeat button.
UINT ResetAccelCountersButtonEventHandler(GX_WIDGET* widget, GX_EVENT* event_ptr) {
    return gx_pixelmap_button_event_process(reinterpret_cast<GX_PIXELMAP_BUTTON*>(widget), event_ptr);
}
