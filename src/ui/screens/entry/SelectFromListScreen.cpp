/*
 * Runs a list picker from the S_SelectFromList record. The constructor stores the caller's texts,
 * callbacks, list of text pointers and start index, then opens the screen through the access gate
 * with the idle time-out. On each focus gain the widgets are filled from the record and the entry
 * at startIndex is shown. Plus and minus clicks move startIndex and redraw at once. startIndex is
 * the selection the enter callback sees; p2EepromIndex is only kept here for that callback and is
 * never written in this file.
 */
#include "ui/screens/entry/SelectFromListScreen.h"

#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/EntryRules.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_SelectFromListScreen S_SelectFromList;

namespace {

// Fills the widgets from the record: the title and both instructions by resource id and as text (a
// missing text shows empty), then the task-button pictures, then the current entry. It runs on
// every focus gain, so a return to the screen redraws from the record.
void fill() {
    SELECTFROMLISTSCREEN_CONTROL_BLOCK& s = SelectFromListScreen;
    gx_prompt_text_id_set(&s.SelectFromListScreen_SelectFromList_Title_GXPrompt,
                          S_SelectFromList.gxStrIdTitle);
    gx_prompt_text_id_set(&s.SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_1,
                          S_SelectFromList.gxStrIdInfo_1);
    gx_prompt_text_id_set(&s.SelectFromListScreen_SelectFromList_Intstruction_GXPrompt_2,
                          S_SelectFromList.gxStrIdInfo_2);
    gx_prompt_text_set(&s.SelectFromListScreen_SelectFromList_Title_Prompt,
                       appTextOrEmpty(S_SelectFromList.p2Title));
    gx_prompt_text_set(&s.SelectFromListScreen_SelectFromList_Intstruction_Prompt_1,
                       appTextOrEmpty(S_SelectFromList.p2Info_1));
    gx_prompt_text_set(&s.SelectFromListScreen_SelectFromList_Intstruction_Prompt_2,
                       appTextOrEmpty(S_SelectFromList.p2Info_2));
    appPixelmapButtonSet(&s.SelectFromListScreen_TaskBtn0, S_SelectFromList.gxPixIdTaskBtn0Bg);
    appPixelmapButtonSet(&s.SelectFromListScreen_TaskBtn9, S_SelectFromList.gxPixIdTaskBtn9Bg);
    sfl_DisplayCurrentString();
}

} // namespace

UINT newSelectFromListScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                             GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle,
                             const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1, const char* p2Info_1,
                             GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2, uint32_t startIndex,
                             uint32_t maxIndex, const char* const* p2listPointers, uint32_t* p2EepromIndex) {
    // enumAccess is not kept in the record, which has no field for it; it goes only to the gate
    // below.
    S_SelectFromList.gxStrIdCrumb = gxStrIdCrumb;
    S_SelectFromList.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_SelectFromList.p2TaskBtn0Func = p2TaskBtn0Func;
    S_SelectFromList.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_SelectFromList.p2TaskBtn9Func = p2TaskBtn9Func;
    S_SelectFromList.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_SelectFromList.gxStrIdTitle = gxStrIdTitle;
    S_SelectFromList.p2Title = p2Title;
    S_SelectFromList.gxStrIdInfo_1 = gxStrIdInfo_1;
    S_SelectFromList.p2Info_1 = p2Info_1;
    S_SelectFromList.gxStrIdInfo_2 = gxStrIdInfo_2;
    S_SelectFromList.p2Info_2 = p2Info_2;
    // The bound uses the maxIndex argument, not the field set on the next line, so the order of
    // these two assignments does not change the result.
    S_SelectFromList.startIndex = listIndexClamp(startIndex, maxIndex);
    S_SelectFromList.maxIndex = maxIndex;
    // The list is kept by pointer. It and its texts must stay alive while the screen is open,
    // because every redraw reads from them.
    S_SelectFromList.p2listPointers = p2listPointers;
    // Stored only. Nothing in this file reads or writes through it.
    S_SelectFromList.p2EepromIndex = p2EepromIndex;
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&SelectFromListScreen),
                                              IDLE_TIME_OUT_TICKS, 0);
}

void sfl_IncCurrentIndex(void) {
    // listIndexUp is bounded by maxIndex. The entry is redrawn at once so the screen and
    // startIndex agree.
    S_SelectFromList.startIndex = listIndexUp(S_SelectFromList.startIndex, S_SelectFromList.maxIndex);
    sfl_DisplayCurrentString();
}

void sfl_DecCurrentIndex(void) {
    // listIndexDown gets only the current index and no upper bound.
    S_SelectFromList.startIndex = listIndexDown(S_SelectFromList.startIndex);
    sfl_DisplayCurrentString();
}

void sfl_DisplayCurrentString(void) {
    // The index is bounded again before the array read, so a startIndex changed in the global
    // record after construction still stays within maxIndex.
    const uint32_t index = listIndexClamp(S_SelectFromList.startIndex, S_SelectFromList.maxIndex);
    // With a null list, a null entry is passed on to listEntryCopy and the list is never indexed.
    const char* entry =
        S_SelectFromList.p2listPointers != nullptr ? S_SelectFromList.p2listPointers[index] : nullptr;
    // The pad size is used both as the room to write and as the most bytes read from the entry.
    listEntryCopy(S_SelectFromList.Cache.charPad, sizeof(S_SelectFromList.Cache.charPad), entry,
                  sizeof(S_SelectFromList.Cache.charPad));
    gx_prompt_text_set(&SelectFromListScreen.SelectFromListScreen_SelectFromList_String_Prompt,
                       S_SelectFromList.Cache.charPad);
}

UINT SelectFromListScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // The breadcrumb header is shown for every event, before any case is chosen.
    appHeaderShow(&SelectFromListScreen.SelectFromListScreen_Header, S_SelectFromList.gxStrIdCrumb);
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_FOCUS_GAINED:
        fill();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SELECT_FROM_LIST_INCVAL_BTN, GX_EVENT_CLICKED):
        sfl_IncCurrentIndex();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SELECT_FROM_LIST_DECVAL_BTN, GX_EVENT_CLICKED):
        sfl_DecCurrentIndex();
        return GX_SUCCESS;
    default:
        // Task-button clicks, the idle timer armed by the gate (back to appMain) and all other
        // events go to the template handling.
        return appTemplateEvent(window, event_ptr, IDB_SELECT_FROM_LIST_TASK_BTN_0,
                                S_SelectFromList.p2TaskBtn0Func, IDB_SELECT_FROM_LIST_TASK_BTN_9,
                                S_SelectFromList.p2TaskBtn9Func);
    }
}
