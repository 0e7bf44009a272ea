// The temperature chart screen and its legend. Until the chart is built they show their tables as
// drawn, keep the header's model text and return home on their timer.
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/tables/TLQ_Gui_specifications.h"

UINT GraphTempScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr, &GraphTempScreen.GraphTempScreen_Header);
}

UINT GraphTempLegendScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    return appScreenDefaultEventProcess(window, event_ptr,
                                        &GraphTempLegendScreen.GraphTempLegendScreen_Header);
}
