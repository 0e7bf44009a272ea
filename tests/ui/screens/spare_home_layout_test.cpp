// The spare home layout MainTmpScreen in-process: nothing opens it or fills its record, so the test
// does both and hands the handler the events a touch or its timer would. It fills the screen from
// the record once, routes each button's click to its callback, and takes focus and timer events
// without action: no refill, no callback, no return home.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/entry/screens_in_process.h"
#include "ui/screens/home/MainTmpScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

using in_process::shown_name;

// Which callback of the record ran: task buttons 0 to 9 by number, then 10 set point, 11 alarms.
std::vector<int> g_calls;
template <int N> void record() {
    g_calls.push_back(N);
}
constexpr int kSetpoint = 10;
constexpr int kAlarmSettings = 11;

// The record as a future opener would fill it: a callback and a picture of its own per button.
constexpr GX_RESOURCE_ID kTaskPictures[MAIN_TMP_TASK_BUTTONS] = {
    GX_PIXELMAP_ID_T_BT_CANCEL,    GX_PIXELMAP_ID_T_BT_MAG_MINUS, GX_PIXELMAP_ID_T_BT_MAG_PLUS,
    GX_PIXELMAP_ID_T_BT_PAN_LEFT,  GX_PIXELMAP_ID_T_BT_PAN_RIGHT, GX_PIXELMAP_ID_T_NV_XLOG,
    GX_PIXELMAP_ID_T_NV_LEGEND,    GX_PIXELMAP_ID_T_NV_GRF,       GX_PIXELMAP_ID_T_NV_SETTINGS,
    GX_PIXELMAP_ID_T_BT_CHECKMARK,
};

void fillRecord() {
    const T_ScreenFunc task[MAIN_TMP_TASK_BUTTONS] = {record<0>, record<1>, record<2>, record<3>, record<4>,
                                                      record<5>, record<6>, record<7>, record<8>, record<9>};
    S_Main.enumAccess = OPERATOR_ACCESS;
    for (uint32_t n = 0; n < MAIN_TMP_TASK_BUTTONS; ++n) {
        S_Main.p2TaskBtnFunc[n] = task[n];
        S_Main.gxPixIdTaskBtnBg[n] = kTaskPictures[n];
    }
    S_Main.p2SetpointBtnFunc = record<kSetpoint>;
    S_Main.gxPixIdSetpointBtnBg = GX_PIXELMAP_ID_T_BT_ARRFWD;
    S_Main.p2AlarmSettingsBtnFunc = record<kAlarmSettings>;
    S_Main.Cache.screenInit = 0;
}

UINT send(ULONG type) {
    GX_EVENT e = {};
    e.gx_event_type = type;
    e.gx_event_target = gx_widget_of(&MainTmpScreen);
    e.gx_event_payload.gx_event_timer_id = TIME_EVENT_TIMER;
    return MainTmpScreenEventHandler(gx_widget_of(&MainTmpScreen), &e);
}

std::string modelText() {
    GX_CONST GX_CHAR* text = nullptr;
    gx_prompt_text_get(&MainTmpScreen.MainTmpScreen_Header.tplHd_Model, &text);
    return text != nullptr ? text : "";
}

// The task bar's buttons by number, as the layout's table places them.
GX_PIXELMAP_BUTTON* taskButton(int n) {
    TPLTASK_CONTROL_BLOCK& t = MainTmpScreen.MainTmpScreen_Taskbar;
    GX_PIXELMAP_BUTTON* const buttons[MAIN_TMP_TASK_BUTTONS] = {
        &t.tplTask_TaskBtn0, &t.tplTask_TaskBtn1, &t.tplTask_TaskBtn2, &t.tplTask_TaskBtn3,
        &t.tplTask_TaskBtn4, &t.tplTask_TaskBtn5, &t.tplTask_TaskBtn6, &t.tplTask_TaskBtn7,
        &t.tplTask_TaskBtn8, &t.tplTask_TaskBtn9};
    return buttons[n];
}

void expectPicture(GX_PIXELMAP_BUTTON* button, GX_RESOURCE_ID id, const std::string& what) {
    EXPECT_EQ(button->gx_pixelmap_button_normal_id, id) << what;
    EXPECT_EQ(button->gx_pixelmap_button_selected_id, id) << what;
    EXPECT_EQ(button->gx_pixelmap_button_disabled_id, id) << what;
}

class SpareHomeLayout : public in_process::Screens {
  protected:
    void SetUp() override {
        in_process::Screens::SetUp();
        g_calls.clear();
        std::strcpy(S_CurrentHeader.charModel, "TLQ-TEST");
        fillRecord();
    }
};

// The first event after screenInit is 0 fills the header's model text and the pictures of the ten
// task buttons and of the set-point button from the record; later events leave them until the
// record asks again.
TEST_F(SpareHomeLayout, FillsTheScreenFromItsRecordOnceAtTheFirstEvent) {
    EXPECT_EQ(taskButton(9)->gx_pixelmap_button_normal_id, GX_PIXELMAP_ID_T_BT_ARRFWD)
        << "the table's picture";
    EXPECT_NE(modelText(), "TLQ-TEST");

    EXPECT_EQ(send(GX_EVENT_SHOW), GX_SUCCESS);
    EXPECT_EQ(S_Main.Cache.screenInit, 1u);
    EXPECT_EQ(modelText(), "TLQ-TEST");
    for (int n = 0; n < static_cast<int>(MAIN_TMP_TASK_BUTTONS); ++n) {
        expectPicture(taskButton(n), kTaskPictures[n], "task button " + std::to_string(n));
    }
    expectPicture(&MainTmpScreen.MainTmpScreen_SetpointTmpBtn, GX_PIXELMAP_ID_T_BT_ARRFWD, "set point");

    // Filled once: a changed record shows only after it asks for a new fill.
    S_Main.gxPixIdTaskBtnBg[3] = GX_PIXELMAP_ID_T_BT_OK;
    S_Main.gxPixIdSetpointBtnBg = GX_PIXELMAP_ID_T_BT_OK;
    std::strcpy(S_CurrentHeader.charModel, "OTHER");
    send(GX_EVENT_SHOW);
    send(GX_EVENT_FOCUS_GAINED);
    send(GX_EVENT_TIMER);
    expectPicture(taskButton(3), GX_PIXELMAP_ID_T_BT_PAN_LEFT, "task button 3 kept");
    expectPicture(&MainTmpScreen.MainTmpScreen_SetpointTmpBtn, GX_PIXELMAP_ID_T_BT_ARRFWD, "set point kept");
    EXPECT_EQ(modelText(), "TLQ-TEST");
    S_Main.Cache.screenInit = 0;
    send(GX_EVENT_SHOW);
    expectPicture(taskButton(3), GX_PIXELMAP_ID_T_BT_OK, "task button 3 refilled");
    expectPicture(&MainTmpScreen.MainTmpScreen_SetpointTmpBtn, GX_PIXELMAP_ID_T_BT_OK, "set point refilled");
    EXPECT_EQ(modelText(), "OTHER");
}

// Each button's click runs its own callback of the record, once; the task bar's ids are numbered in
// the template's creation order (1 is task button 9, 2 task button 0, 10 task button 1).
TEST_F(SpareHomeLayout, EachButtonsClickRunsItsCallback) {
    const struct {
        USHORT id;
        int callback;
    } cases[] = {
        {1, 9}, {2, 0}, {3, 2}, {4, 3},  {5, 4},          {6, 5},
        {7, 6}, {8, 7}, {9, 8}, {10, 1}, {16, kSetpoint}, {17, kAlarmSettings},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        EXPECT_EQ(send(GX_SIGNAL(c.id, GX_EVENT_CLICKED)), GX_SUCCESS) << "id " << c.id;
        EXPECT_EQ(g_calls, std::vector<int>{c.callback}) << "id " << c.id;
    }
    // A button whose callback the record leaves empty does nothing.
    S_Main.p2TaskBtnFunc[0] = GX_NULL;
    S_Main.p2SetpointBtnFunc = GX_NULL;
    g_calls.clear();
    send(GX_SIGNAL(2, GX_EVENT_CLICKED));
    send(GX_SIGNAL(16, GX_EVENT_CLICKED));
    EXPECT_TRUE(g_calls.empty());
}

// Opened by the screen manager with an idle time-out, the layout stays: its timer and focus events
// are taken without action (no callback, no refill, no return home).
TEST_F(SpareHomeLayout, FocusAndTimerEventsAreTakenWithoutActionAndNeverGoHome) {
    newScreenWithTimeout(gx_widget_of(&MainTmpScreen), IDLE_TIME_OUT_TICKS, 0);
    ASSERT_EQ(shown_name(), "MainTmpScreen");
    S_Main.gxPixIdTaskBtnBg[9] = GX_PIXELMAP_ID_T_BT_OK;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in_process::send(GX_EVENT_TIMER), GX_SUCCESS);
        EXPECT_EQ(in_process::send(GX_EVENT_FOCUS_GAINED), GX_SUCCESS);
    }
    EXPECT_EQ(shown_name(), "MainTmpScreen");
    EXPECT_EQ(p2AttachedWidget, gx_widget_of(&MainTmpScreen));
    EXPECT_TRUE(g_calls.empty());
    expectPicture(taskButton(9), GX_PIXELMAP_ID_T_BT_CHECKMARK, "task button 9 as first filled");
}

} // namespace
