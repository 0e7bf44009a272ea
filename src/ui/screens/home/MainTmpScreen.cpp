// The spare home layout's handler and record (see MainTmpScreen.h).
#include "ui/screens/home/MainTmpScreen.h"

#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_MainScreen S_Main;

namespace {

// The task bar's buttons by number, with their widget ids (the template numbers its ids in its
// own creation order, not by button).
struct TaskButton {
    USHORT id;
    GX_PIXELMAP_BUTTON TPLTASK_CONTROL_BLOCK::*widget;
};

constexpr TaskButton kTaskButtons[MAIN_TMP_TASK_BUTTONS] = {
    {IDB_TASK_BTN_0, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn0},
    {IDB_TASK_BTN_1, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn1},
    {IDB_TASK_BTN_2, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn2},
    {IDB_TASK_BTN_3, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn3},
    {IDB_TASK_BTN_4, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn4},
    {IDB_TASK_BTN_5, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn5},
    {IDB_TASK_BTN_6, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn6},
    {IDB_TASK_BTN_7, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn7},
    {IDB_TASK_BTN_8, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn8},
    {IDB_TASK_BTN_9, &TPLTASK_CONTROL_BLOCK::tplTask_TaskBtn9},
};

void fillFromRecord() {
    MAINTMPSCREEN_CONTROL_BLOCK& s = MainTmpScreen;
    appHeaderModelShow(&s.MainTmpScreen_Header);
    for (uint32_t n = 0; n < MAIN_TMP_TASK_BUTTONS; ++n) {
        appPixelmapButtonSet(&(s.MainTmpScreen_Taskbar.*kTaskButtons[n].widget), S_Main.gxPixIdTaskBtnBg[n]);
    }
    appPixelmapButtonSet(&s.MainTmpScreen_SetpointTmpBtn, S_Main.gxPixIdSetpointBtnBg);
    S_Main.Cache.screenInit = 1;
}

// Whether `type` is the click of a task button; that button's callback goes to `callback`.
bool taskButtonClicked(ULONG type, T_ScreenFunc* callback) {
    for (uint32_t n = 0; n < MAIN_TMP_TASK_BUTTONS; ++n) {
        if (type == GX_SIGNAL(kTaskButtons[n].id, GX_EVENT_CLICKED)) {
            *callback = S_Main.p2TaskBtnFunc[n];
            return true;
        }
    }
    return false;
}

} // namespace

UINT MainTmpScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    if (S_Main.Cache.screenInit == 0u) {
        fillFromRecord();
    }
    const ULONG type = event_ptr->gx_event_type;
    T_ScreenFunc task = GX_NULL;
    switch (type) {
    case GX_EVENT_FOCUS_GAINED:
    case GX_EVENT_TIMER:
        // Nothing to refresh and no idle return on this layout.
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SETPOINT_BTN_TMP, GX_EVENT_CLICKED):
        appScreenFuncCall(S_Main.p2SetpointBtnFunc);
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_ALARMSETTINGS_TMP_BTN, GX_EVENT_CLICKED):
        appScreenFuncCall(S_Main.p2AlarmSettingsBtnFunc);
        return GX_SUCCESS;
    default:
        if (taskButtonClicked(type, &task)) {
            appScreenFuncCall(task);
            return GX_SUCCESS;
        }
        return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(window), event_ptr);
    }
}
