// The HMI thread: brings the GUI up on the display, builds every screen, shows the splash screen,
// starts the GUI system thread, then forwards touch messages as pen events for ever.
#include "core/AppGlobalDefs.h"
#include "core/hal_entry.h"
#include "gx_api.h"
#include "gx_studio.h"
#include "synergy_gen/Thread_HMI.h"
#include "synergy_gen/display_data.h"
#include "synergy_gen/hal_data.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/frame/HmiTouchBridge.h"
#include "ui/screens/home/HomeAlarms.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace {

void checkGuiStart(bool ok) {
    if (!ok) {
        SystemFatalErrorHandler(FATAL_ERROR_GUIX_INIT);
    }
}

} // namespace

void Thread_HMI_entry(void) {
    checkGuiStart(gx_system_initialize() == GX_SUCCESS);
    checkGuiStart(g_sf_el_gx.p_api->open(g_sf_el_gx.p_ctrl, g_sf_el_gx.p_cfg) == SSP_SUCCESS);
    checkGuiStart(gx_studio_display_configure(DISP_1, g_sf_el_gx.p_api->setup, LANGUAGE_ENGLISH,
                                              DISP_1_THEME_1, &p_window_root) == GX_SUCCESS);
    checkGuiStart(g_sf_el_gx.p_api->canvasInit(g_sf_el_gx.p_ctrl, p_window_root) == SSP_SUCCESS);
    // Every screen once, in table order; they stay in memory. A screen that fails to build is
    // simply missing.
    for (const GX_STUDIO_WIDGET_ENTRY* entry = TLQ_Gui_widget_table; entry->widget_information != GX_NULL;
         ++entry) {
        gx_studio_named_widget_create(entry->widget_information->widget_name, GX_NULL, GX_NULL);
    }
    // The alarm announcements run whatever screen is shown.
    appAlarmServiceStart();
    gx_widget_attach(gx_widget_of(p_window_root), gx_widget_of(&SplashScreen));
    checkGuiStart(gx_widget_show(gx_widget_of(p_window_root)) == GX_SUCCESS);
    checkGuiStart(gx_system_start() == GX_SUCCESS);
    g_ioport.p_api->pinWrite(IOPORT_PORT_07_PIN_01, IOPORT_LEVEL_HIGH);
    g_ioport.p_api->pinWrite(IOPORT_PORT_03_PIN_14, IOPORT_LEVEL_HIGH);
    hmiTouchBridgeRun();
}
