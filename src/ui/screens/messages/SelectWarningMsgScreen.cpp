/*
 * Opens and runs the select/warning message screen. newSelectWarningMsgScreen stores its arguments
 * in S_SelectMsg, clears the fill flag and opens the screen through the access gate. The event
 * handler fills every widget from S_SelectMsg on the first event after each constructor call, then
 * routes the minus and plus buttons to their callbacks and leaves the two task buttons to the
 * template handler. Because widgets are filled only once, a callback that changes the value must
 * update the widget itself or call the constructor again.
 */
#include "ui/screens/messages/SelectWarningMsgScreen.h"

#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_SelectWarningMsgScreen S_SelectMsg;

namespace {

// Text pointers go through appTextOrEmpty before they reach a widget.
void fillOnce() {
    SELECTWARNINGMSGSCREEN_CONTROL_BLOCK& s = SelectWarningMsgScreen;
    appHeaderShow(&s.SelectWarningMsgScreen_Header, S_SelectMsg.gxStrIdCrumb);
    gx_multi_line_text_button_text_id_set(&s.SelectWarningMsgScreen_Desc, S_SelectMsg.gxStrIdDesc);
    gx_multi_line_text_view_text_id_set(&s.SelectWarningMsgScreen_MsgGxID, S_SelectMsg.gxStrIdMsg);
    gx_multi_line_text_view_text_set(&s.SelectWarningMsgScreen_MsgStr, appTextOrEmpty(S_SelectMsg.p2Msg));
    gx_prompt_text_id_set(&s.SelectWarningMsgScreen_Uom, S_SelectMsg.gxStrIdUom);
    appPixelmapButtonSet(&s.SelectWarningMsgScreen_TaskBtn0, S_SelectMsg.gxPixIdTaskBtn0Bg);
    appPixelmapButtonSet(&s.SelectWarningMsgScreen_TaskBtn9, S_SelectMsg.gxPixIdTaskBtn9Bg);
    appPixelmapButtonSet(&s.SelectWarningMsgScreen_SlctBtnDec, S_SelectMsg.gxPixIdSlctBtnDecBg);
    appPixelmapButtonSet(&s.SelectWarningMsgScreen_SlctBtnInc, S_SelectMsg.gxPixIdSlctBtnIncBg);
    gx_prompt_text_set(&s.SelectWarningMsgScreen_Value, appTextOrEmpty(S_SelectMsg.p2Value));
    // The flag is set last, so the fill runs only once per constructor call, on the first event
    // the handler receives.
    S_SelectMsg.Cache.screenInit = 1;
}

} // namespace

UINT newSelectWarningMsgScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                               GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                               GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                               GX_RESOURCE_ID gxPixIdTaskBtn9Bg, T_ScreenFunc p2SlctBtnDecFunc,
                               GX_RESOURCE_ID gxPixIdSlctBtnDecBg, T_ScreenFunc p2SlctBtnIncFunc,
                               GX_RESOURCE_ID gxPixIdSlctBtnIncBg, GX_RESOURCE_ID gxStrIdMsg,
                               const char* p2Msg, GX_RESOURCE_ID gxStrIdDesc, const char* p2Value,
                               GX_RESOURCE_ID gxStrIdUom) {
    // The flag is cleared before the gate opens the screen, so the first event refills the widgets
    // from the new arguments, even when the same screen is already shown.
    S_SelectMsg.Cache.screenInit = 0;
    S_SelectMsg.enumAccess = enumAccess;
    S_SelectMsg.gxStrIdCrumb = gxStrIdCrumb;
    S_SelectMsg.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_SelectMsg.p2TaskBtn0Func = p2TaskBtn0Func;
    S_SelectMsg.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_SelectMsg.p2TaskBtn9Func = p2TaskBtn9Func;
    S_SelectMsg.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_SelectMsg.p2SlctBtnDecFunc = p2SlctBtnDecFunc;
    S_SelectMsg.gxPixIdSlctBtnDecBg = gxPixIdSlctBtnDecBg;
    S_SelectMsg.p2SlctBtnIncFunc = p2SlctBtnIncFunc;
    S_SelectMsg.gxPixIdSlctBtnIncBg = gxPixIdSlctBtnIncBg;
    S_SelectMsg.gxStrIdMsg = gxStrIdMsg;
    S_SelectMsg.p2Msg = p2Msg;
    S_SelectMsg.gxStrIdDesc = gxStrIdDesc;
    S_SelectMsg.p2Value = p2Value;
    S_SelectMsg.gxStrIdUom = gxStrIdUom;
    // The screen closes after the idle time-out. The gate's result goes back to the caller.
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&SelectWarningMsgScreen),
                                              IDLE_TIME_OUT_TICKS, 0);
}

UINT SelectWarningMsgScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // The fill runs before the event switch, so even the first click sees fully set widgets.
    if (S_SelectMsg.Cache.screenInit == 0u) {
        fillOnce();
    }
    switch (event_ptr->gx_event_type) {
    // Minus and plus call their callbacks directly. The screen itself never changes the shown
    // value.
    case GX_SIGNAL(IDB_SWM_SLCT_BTN_DEC, GX_EVENT_CLICKED):
        appScreenFuncCall(S_SelectMsg.p2SlctBtnDecFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SWM_SLCT_BTN_INC, GX_EVENT_CLICKED):
        appScreenFuncCall(S_SelectMsg.p2SlctBtnIncFunc);
        return GX_SUCCESS;
    // Focus gained is consumed here, because the filling is already done by fillOnce.
    case GX_EVENT_FOCUS_GAINED:
        return GX_SUCCESS;
    default:
        // Every other event goes to the template handler, which gets task buttons 0 and 9 with
        // their callbacks.
        return appTemplateEvent(window, event_ptr, IDB_SWM_TASK_BTN_0, S_SelectMsg.p2TaskBtn0Func,
                                IDB_SWM_TASK_BTN_9, S_SelectMsg.p2TaskBtn9Func);
    }
}
