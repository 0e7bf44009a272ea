/*
 * Shows a message screen with a crumb, two task buttons and content text given as a string
 * resource, a plain string, or both, in a chosen font. newMsgNavScreenWithFont stores all of these
 * in S_MsgNav, switches off every dashboard and opens the screen through access control with the
 * idle timeout. newMsgNavScreen does the same with GX_FONT_ID_NS_BOLD_36. The handler resets the
 * header and task pixelmaps on every event and fills the content on focus gained. On its timer it
 * refreshes the active dashboard, or calls appMain if none is active.
 */
#include "ui/screens/messages/MsgNavScreen.h"

#include "core/AppRelease.h"
#include "legacy/SdRetiredServices.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_MsgNavScreen S_MsgNav;
// Show, hide and refresh callbacks, used by the handler only while mJrwSdqDashboardActive is set.
S_MsgNavDashboard gMsgNavDashboard;
bool mJrwSdqDashboardActive;
// Every open clears all three switches, so a dashboard switched on before the call is off after
// it.
bool mSdContinuousDashboardActive;
bool mSdExportFixtureDashboardActive;

namespace {

void fillContent() {
    MSGNAVSCREEN_CONTROL_BLOCK& s = MsgNavScreen;
    // Both views get the content font; only the plain-text view gets the tighter line spacing
    // below.
    gx_multi_line_text_view_font_set(&s.MsgNavScreen_ContentByGXID, S_MsgNav.gxFontIdContent);
    gx_multi_line_text_view_font_set(&s.MsgNavScreen_ContentText, S_MsgNav.gxFontIdContent);
    // The status reports in the small font run to 13 lines: set closer, they fit the box whole.
    const GX_BYTE line_space = S_MsgNav.gxFontIdContent == GX_FONT_ID_NS_BOLD_24 ? -5 : 0;
    gx_multi_line_text_view_line_space_set(&s.MsgNavScreen_ContentText, line_space);
    // Both the resource text and the plain text are set; a null string shows as empty.
    gx_multi_line_text_view_text_id_set(&s.MsgNavScreen_ContentByGXID, S_MsgNav.gxStrIdContentByGXID);
    gx_multi_line_text_view_text_set(&s.MsgNavScreen_ContentText,
                                     S_MsgNav.p2ContentText != nullptr ? S_MsgNav.p2ContentText : "");
}

} // namespace

UINT newMsgNavScreenWithFont(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                             GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdContentByGXID,
                             const char* p2ContentText, GX_RESOURCE_ID gxFontIdContent) {
    mJrwSdqDashboardActive = false;
    // hide is called on every open, whether or not the dashboard was showing.
    appScreenFuncCall(gMsgNavDashboard.hide);
    mSdContinuousDashboardActive = false;
    mSdExportFixtureDashboardActive = false;
    S_MsgNav.enumAccess = enumAccess;
    S_MsgNav.gxStrIdCrumb = gxStrIdCrumb;
    S_MsgNav.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_MsgNav.p2TaskBtn0Func = p2TaskBtn0Func;
    S_MsgNav.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_MsgNav.p2TaskBtn9Func = p2TaskBtn9Func;
    S_MsgNav.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_MsgNav.gxStrIdContentByGXID = gxStrIdContentByGXID;
    // Only the pointer is kept, so the string must stay valid until the focus-gained fill reads
    // it.
    S_MsgNav.p2ContentText = p2ContentText;
    S_MsgNav.gxFontIdContent = gxFontIdContent;
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&MsgNavScreen), IDLE_TIME_OUT_TICKS,
                                              0);
}

UINT newMsgNavScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                     T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                     T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                     GX_RESOURCE_ID gxStrIdContentByGXID, const char* p2ContentText) {
    return newMsgNavScreenWithFont(enumAccess, gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func,
                                   gxPixIdTaskBtn0Bg, p2TaskBtn9Func, gxPixIdTaskBtn9Bg, gxStrIdContentByGXID,
                                   p2ContentText, GX_FONT_ID_NS_BOLD_36);
}

void appOnMsgNavScreenDefaultFunction(void) {
    // The default button action returns to the stored return screen with the idle timeout.
    newScreenWithTimeout(S_MsgNav.p2gxWidReturnScreen, IDLE_TIME_OUT_TICKS, 0);
}

UINT MsgNavScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    MSGNAVSCREEN_CONTROL_BLOCK& s = MsgNavScreen;
    // Header and task-button normal pixelmaps are reapplied on every event; the selected and
    // disabled pixelmaps keep the widget's own.
    appHeaderShow(&s.MsgNavScreen_Header, S_MsgNav.gxStrIdCrumb);
    gx_pixelmap_button_pixelmap_set(&s.MsgNavScreen_TaskBtn0, S_MsgNav.gxPixIdTaskBtn0Bg,
                                    s.MsgNavScreen_TaskBtn0.gx_pixelmap_button_selected_id,
                                    s.MsgNavScreen_TaskBtn0.gx_pixelmap_button_disabled_id);
    gx_pixelmap_button_pixelmap_set(&s.MsgNavScreen_TaskBtn9, S_MsgNav.gxPixIdTaskBtn9Bg,
                                    s.MsgNavScreen_TaskBtn9.gx_pixelmap_button_selected_id,
                                    s.MsgNavScreen_TaskBtn9.gx_pixelmap_button_disabled_id);
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_FOCUS_GAINED:
        // The content is filled only on focus gained, so dashboard text written on timer events
        // stays until the next focus.
        fillContent();
        if (mJrwSdqDashboardActive) {
            appScreenFuncCall(gMsgNavDashboard.show);
            appScreenFuncCall(gMsgNavDashboard.refresh);
        }
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GMNS_TASK_BTN_9, GX_EVENT_CLICKED):
        appScreenFuncCall(S_MsgNav.p2TaskBtn9Func);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_GMNS_TASK_BTN_0, GX_EVENT_CLICKED):
        appScreenFuncCall(S_MsgNav.p2TaskBtn0Func);
        return GX_SUCCESS;
    case GX_EVENT_TIMER:
        // The first dashboard takes precedence over the two service dashboards; with none active,
        // the timer returns to appMain.
        if (mJrwSdqDashboardActive) {
            appScreenFuncCall(gMsgNavDashboard.refresh);
        } else if (mSdContinuousDashboardActive || mSdExportFixtureDashboardActive) {
            // A retired test service's dashboard, its text composed into the screen's buffer and
            // shown (the earlier release has neither the services nor their dashboards).
            if constexpr (!kAppEarlierRelease) {
                // The service text is composed into the screen's 512-byte cache buffer, with
                // sizeof giving the limit; the compose result is ignored.
                char* text = S_MsgNav.Cache.char512;
                if (mSdContinuousDashboardActive) {
                    (void)refreshSdContinuousDashboardText(text, sizeof(S_MsgNav.Cache.char512));
                } else {
                    (void)refreshSdExportFixtureDashboardText(text, sizeof(S_MsgNav.Cache.char512));
                }
                gx_multi_line_text_view_text_set(&s.MsgNavScreen_ContentText, text);
            }
        } else {
            appMain();
        }
        return GX_SUCCESS;
    default:
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}
