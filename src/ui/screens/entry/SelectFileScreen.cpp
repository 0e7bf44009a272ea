/*
 * Keeps one record of the caller's texts, pictures, callbacks and index range in S_SelectFile and
 * opens the screen through the access gate. It shows one entry of gUpdateFileNameList at a time.
 * The constructor only stores and bounds values. The widgets are filled on each focus gain. Each
 * arrow click changes uintCurrentIndex and redraws the name at once, so the enter callback reads
 * the index that is on show. Task-button clicks, the timer and all other events go to the shared
 * template handling.
 */
#include "ui/screens/entry/SelectFileScreen.h"

#include <stdio.h>

#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/EntryRules.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/UsbService.h"

S_SelectFileScreen S_SelectFile;

namespace {

// Copies the record into the widgets: the title and instructions both by resource id and as text
// (a missing text shows empty), then the task-button pictures, then the current name. It runs on
// every focus gain, so coming back to this screen redraws it from the record.
void fill() {
    SELECTFILESCREEN_CONTROL_BLOCK& s = SelectFileScreen;
    gx_multi_line_text_button_text_id_set(&s.SelectFileScreen_SelectFile_Title_GXPrompt,
                                          S_SelectFile.gxStrIdTitle);
    gx_multi_line_text_button_text_set(&s.SelectFileScreen_SelectFile_Title_Prompt,
                                       appTextOrEmpty(S_SelectFile.p2Title));
    gx_prompt_text_id_set(&s.SelectFileScreen_SelectFile_Intstruction_GXPrompt_1, S_SelectFile.gxStrIdInfo_1);
    gx_prompt_text_id_set(&s.SelectFileScreen_SelectFile_Intstruction_GXPrompt_2, S_SelectFile.gxStrIdInfo_2);
    gx_prompt_text_set(&s.SelectFileScreen_SelectFile_Intstruction_Prompt_1,
                       appTextOrEmpty(S_SelectFile.p2Info_1));
    gx_prompt_text_set(&s.SelectFileScreen_SelectFile_Intstruction_Prompt_2,
                       appTextOrEmpty(S_SelectFile.p2Info_2));
    appPixelmapButtonSet(&s.SelectFileScreen_TaskBtn0, S_SelectFile.gxPixIdTaskBtn0Bg);
    appPixelmapButtonSet(&s.SelectFileScreen_TaskBtn9, S_SelectFile.gxPixIdTaskBtn9Bg);
    appFns_DisplayCurrentFileName();
}

} // namespace

UINT newSelectFileScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                         GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                         GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                         GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                         GX_RESOURCE_ID gxStrIdInfo_1, const char* p2Info_1, GX_RESOURCE_ID gxStrIdInfo_2,
                         const char* p2Info_2, uint32_t uintCurrentIndex, uint32_t uintMaxIndex,
                         E_FileNameTypes E_FileType) {
    S_SelectFile.enumAccess = enumAccess;
    S_SelectFile.gxStrIdCrumb = gxStrIdCrumb;
    S_SelectFile.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_SelectFile.p2TaskBtn0Func = p2TaskBtn0Func;
    S_SelectFile.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_SelectFile.p2TaskBtn9Func = p2TaskBtn9Func;
    S_SelectFile.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_SelectFile.gxStrIdTitle = gxStrIdTitle;
    S_SelectFile.p2Title = p2Title;
    S_SelectFile.gxStrIdInfo_1 = gxStrIdInfo_1;
    S_SelectFile.p2Info_1 = p2Info_1;
    S_SelectFile.gxStrIdInfo_2 = gxStrIdInfo_2;
    S_SelectFile.p2Info_2 = p2Info_2;
    // The last index is bounded first because the current index on the next line is bounded
    // against it, not against the slot count.
    S_SelectFile.uintMaxIndex = listIndexClamp(uintMaxIndex, USB_UPDATE_FILE_SLOTS - 1u);
    S_SelectFile.uintCurrentIndex = listIndexClamp(uintCurrentIndex, S_SelectFile.uintMaxIndex);
    S_SelectFile.E_FileType = E_FileType;
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&SelectFileScreen),
                                              IDLE_TIME_OUT_TICKS, 0);
}

void appFns_IncCurrentFileIndex(void) {
    // listIndexUp is given the stored last index as its bound. The name is redrawn at once so the
    // screen and uintCurrentIndex agree.
    S_SelectFile.uintCurrentIndex = listIndexUp(S_SelectFile.uintCurrentIndex, S_SelectFile.uintMaxIndex);
    appFns_DisplayCurrentFileName();
}

void appFns_DecCurrentFileIndex(void) {
    // listIndexDown gets only the current index and no upper bound.
    S_SelectFile.uintCurrentIndex = listIndexDown(S_SelectFile.uintCurrentIndex);
    appFns_DisplayCurrentFileName();
}

void appFns_DisplayCurrentFileName(void) {
    char* pad = S_SelectFile.Cache.charFilePad;
    if (S_SelectFile.E_FileType == FILE_NAME_TYPE_IMAGE) {
        // This is bounded again against the slot count rather than uintMaxIndex, so the read of
        // gUpdateFileNameList stays in the array even if the global uintCurrentIndex has been
        // changed since construction.
        const uint32_t index = listIndexClamp(S_SelectFile.uintCurrentIndex, USB_UPDATE_FILE_SLOTS - 1u);
        // listEntryCopy is told both the pad size and the slot size, so neither the write nor the
        // read goes past its buffer length.
        listEntryCopy(pad, SELECT_FILE_TEXT_CHARS, reinterpret_cast<const char*>(gUpdateFileNameList[index]),
                      USB_FILE_NAME_BYTES);
    } else {
        // Reached only for a type other than FILE_NAME_TYPE_IMAGE, the enum's only value. snprintf
        // truncates to the pad and terminates it.
        snprintf(pad, SELECT_FILE_TEXT_CHARS, "%s", "File Not Found");
    }
    // The pad is storage inside S_SelectFile, so the text handed to the prompt still exists after
    // this function returns.
    gx_prompt_text_set(&SelectFileScreen.SelectFileScreen_SelectFile_Name_Prompt, pad);
}

UINT SelectFileScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // The breadcrumb header is shown for every event the screen gets, before any case is chosen,
    // timer events included.
    appHeaderShow(&SelectFileScreen.SelectFileScreen_Header, S_SelectFile.gxStrIdCrumb);
    switch (event_ptr->gx_event_type) {
    case GX_EVENT_FOCUS_GAINED:
        fill();
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SELECT_FILE_INCVAL_BTN, GX_EVENT_CLICKED):
        appFns_DecCurrentFileIndex(); // the right arrow: toward the first name
        return GX_SUCCESS;
    case GX_SIGNAL(IDB_SELECT_FILE_DECVAL_BTN, GX_EVENT_CLICKED):
        appFns_IncCurrentFileIndex(); // the left arrow: toward the last name
        return GX_SUCCESS;
    default:
        // This includes the idle timer armed by the access gate with IDLE_TIME_OUT_TICKS, which
        // ends the screen through appMain.
        return appTemplateEvent(window, event_ptr, IDB_SELECT_FILE_TASK_BTN_0, S_SelectFile.p2TaskBtn0Func,
                                IDB_SELECT_FILE_TASK_BTN_9, S_SelectFile.p2TaskBtn9Func);
    }
}
