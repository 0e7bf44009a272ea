/*
 * Runs the number entry screen from the S_Tenkey record. One of two constructors stores the texts,
 * limits, start value and result pointer and marks the input box unfilled. The first focus gain
 * after that builds the widgets and the start text. Key clicks go through a table that maps each
 * button to its character and label. Backspace and the cursor keys go to the GUIX text input; the
 * task buttons and the idle timer go to the template handling. Before the screen opens, an
 * ordinary entry is copied whole into S_TenkeyStore, while a code prompt reuses the same screen
 * and record.
 */
#include "ui/screens/entry/TenKeyScreen.h"

#include <string.h>

#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/EntryRules.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

S_TenkeyScreen S_Tenkey;
S_TenkeyScreen S_TenkeyStore;

namespace {

GX_SINGLE_LINE_TEXT_INPUT* inputBox() {
    return &TenKeyScreen.TenKeyScreen_TenKeyInputBox;
}

// The keys: their ids, characters and the labels they show (the artwork leaves the faces blank).
struct TenKey {
    USHORT id;
    char character;
    GX_TEXT_BUTTON* button;
    GX_RESOURCE_ID label;
};

// The table drives both the labels set in fill and the click lookup in keyOf, so a new key needs
// only a row here. keyOf returns the first row whose id matches, so the ids must be distinct.
const TenKey kKeys[] = {
    {IDC_BTN_TEN_KEY_1, '1', &TenKeyScreen.TenKeyScreen_TenKey_1_Btn, GX_STRING_ID_C__1},
    {IDC_BTN_TEN_KEY_2, '2', &TenKeyScreen.TenKeyScreen_TenKey_2_Btn, GX_STRING_ID_C__2},
    {IDC_BTN_TEN_KEY_3, '3', &TenKeyScreen.TenKeyScreen_TenKey_3_Btn, GX_STRING_ID_C__3},
    {IDC_BTN_TEN_KEY_4, '4', &TenKeyScreen.TenKeyScreen_TenKey_4_Btn, GX_STRING_ID_C__4},
    {IDC_BTN_TEN_KEY_5, '5', &TenKeyScreen.TenKeyScreen_TenKey_5_Btn, GX_STRING_ID_C__5},
    {IDC_BTN_TEN_KEY_6, '6', &TenKeyScreen.TenKeyScreen_TenKey_6_Btn, GX_STRING_ID_C__6},
    {IDC_BTN_TEN_KEY_7, '7', &TenKeyScreen.TenKeyScreen_TenKey_7_Btn, GX_STRING_ID_C__7},
    {IDC_BTN_TEN_KEY_8, '8', &TenKeyScreen.TenKeyScreen_TenKey_8_Btn, GX_STRING_ID_C__8},
    {IDC_BTN_TEN_KEY_9, '9', &TenKeyScreen.TenKeyScreen_TenKey_9_Btn, GX_STRING_ID_C__9},
    {IDC_BTN_TEN_KEY_0, '0', &TenKeyScreen.TenKeyScreen_TenKey_0_Btn, GX_STRING_ID_C__0},
    {IDC_BTN_TEN_KEY_DECIMAL_POINT, '.', &TenKeyScreen.TenKeyScreen_TenKey_DecimalPoint_Btn,
     GX_STRING_ID_C_PERIOD},
    {IDC_BTN_TEN_KEY_MINUS, '-', &TenKeyScreen.TenKeyScreen_TenKey_Minus_Btn, GX_STRING_ID_C_HYPHEN},
};

void storeCommon(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                 T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                 GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                 uint32_t uintMaxChars, E_TenKeyEntryTypes type) {
    // Cleared so the next focus gain runs fill and replaces whatever the input box held from the
    // previous entry.
    S_Tenkey.IsInputBoxInitialized = 0;
    S_Tenkey.enumEntryType = type;
    S_Tenkey.enumAccess = enumAccess;
    S_Tenkey.gxStrIdCrumb = gxStrIdCrumb;
    S_Tenkey.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_Tenkey.p2TaskBtn0Func = p2TaskBtn0Func;
    S_Tenkey.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_Tenkey.p2TaskBtn9Func = p2TaskBtn9Func;
    S_Tenkey.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_Tenkey.gxStrIdTitle = gxStrIdTitle;
    S_Tenkey.p2Title = p2Title;
    S_Tenkey.uintMaxChars = uintMaxChars;
}

// An ordinary entry is kept for its return after a code prompt; a code prompt keeps its banner.
UINT openTenKey(E_ScreenAccess enumAccess) {
    // The event handler clears isAuthScreen on every event, so only a constructor call made while
    // it is set counts as a code prompt. For an ordinary entry the banner id is cleared before the
    // snapshot, so the stored copy never brings a prompt banner back.
    if (S_Tenkey.isAuthScreen == 0u) {
        S_Tenkey.Cache.AccessCodeMsg = 0;
        // This is a whole-record copy taken after every field of this entry is stored, with
        // IsInputBoxInitialized still 0. A record restored from it is therefore filled again on
        // its next focus gain.
        S_TenkeyStore = S_Tenkey;
    }
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&TenKeyScreen), IDLE_TIME_OUT_TICKS,
                                              0);
}

// Builds the screen from the record. It runs once per constructor call, so text typed before the
// screen lost and regained focus is kept.
void fill() {
    TENKEYSCREEN_CONTROL_BLOCK& s = TenKeyScreen;
    appHeaderShow(&s.TenKeyScreen_Header, S_Tenkey.gxStrIdCrumb);
    gx_prompt_text_id_set(&s.TenKeyScreen_TenKeyTitleGXPrompt, S_Tenkey.gxStrIdTitle);
    gx_prompt_text_set(&s.TenKeyScreen_TenKeyTitlePrompt,
                       S_Tenkey.p2Title != nullptr ? S_Tenkey.p2Title : "");
    appTaskPromptSet(&s.TenKeyScreen_TaskBtn0, S_Tenkey.gxPixIdTaskBtn0Bg);
    appTaskPromptSet(&s.TenKeyScreen_TaskBtn9, S_Tenkey.gxPixIdTaskBtn9Bg);
    gx_multi_line_text_view_text_id_set(&s.TenKeyScreen_AccessCodeMsg, S_Tenkey.Cache.AccessCodeMsg);
    for (const TenKey& key : kKeys) {
        gx_text_button_text_id_set(key.button, key.label);
    }
    // The keys are separate buttons, so the cursor is set to be always visible rather than only
    // while the input box has focus.
    gx_widget_style_add(gx_widget_of(inputBox()), GX_STYLE_CURSOR_ALWAYS);
    // Cleared before the start text is set, so nothing from a previous entry remains in the box.
    gx_single_line_text_input_buffer_clear(inputBox());
    char start[TEN_KEY_START_TEXT_CHARS];
    // The entry type picks the start-text formatter. Both write into start, bounded by its size.
    if (S_Tenkey.enumEntryType == TEN_KEY_ENTRY_TYPE_UINT) {
        tenKeyUintStartText(S_Tenkey.uintStartVal, start, sizeof(start));
    } else {
        tenKeyFloatStartText(S_Tenkey.floatStartVal, start, sizeof(start));
    }
    gx_single_line_text_input_text_set(inputBox(), start);
    // The count starts from the widget's own string size, so the start text counts toward
    // uintMaxChars. For example, with a limit of 4 and the start text 12.5, no key is inserted
    // until a character is deleted.
    S_Tenkey.currentNumChars = inputBox()->gx_single_line_text_input_string_size;
    S_Tenkey.IsInputBoxInitialized = 1;
}

// A linear search of the table. It returns null when the event is not a click on a character key.
const TenKey* keyOf(ULONG event_type) {
    for (const TenKey& key : kKeys) {
        if (event_type == GX_SIGNAL(key.id, GX_EVENT_CLICKED)) {
            return &key;
        }
    }
    return nullptr;
}

} // namespace

UINT newTenKeyScreen_Uint(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                          GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                          GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                          GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                          uint32_t uintMaxChars, uint32_t uintMinVal, uint32_t uintMaxVal,
                          uint32_t uintStartVal, uint32_t* p2uintFinalVal) {
    storeCommon(enumAccess, gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func, gxPixIdTaskBtn0Bg,
                p2TaskBtn9Func, gxPixIdTaskBtn9Bg, gxStrIdTitle, p2Title, uintMaxChars,
                TEN_KEY_ENTRY_TYPE_UINT);
    S_Tenkey.uintMinVal = uintMinVal;
    S_Tenkey.uintMaxVal = uintMaxVal;
    S_Tenkey.uintStartVal = uintStartVal;
    S_Tenkey.p2uintFinalVal = p2uintFinalVal;
    // The unused float fields are zeroed so no limit or pointer from an earlier decimal entry
    // stays in the record or its snapshot.
    S_Tenkey.floatMinVal = 0.0f;
    S_Tenkey.floatMaxVal = 0.0f;
    S_Tenkey.floatStartVal = 0.0f;
    S_Tenkey.p2floatFinalVal = nullptr;
    return openTenKey(enumAccess);
}

UINT newTenKeyScreen_Float(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                           GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                           GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                           GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                           uint32_t uintMaxChars, float floatMinVal, float floatMaxVal, float floatStartVal,
                           float* p2floatFinalVal) {
    storeCommon(enumAccess, gxStrIdCrumb, p2gxWidReturnScreen, p2TaskBtn0Func, gxPixIdTaskBtn0Bg,
                p2TaskBtn9Func, gxPixIdTaskBtn9Bg, gxStrIdTitle, p2Title, uintMaxChars,
                TEN_KEY_ENTRY_TYPE_FLOAT);
    S_Tenkey.floatMinVal = floatMinVal;
    S_Tenkey.floatMaxVal = floatMaxVal;
    S_Tenkey.floatStartVal = floatStartVal;
    S_Tenkey.p2floatFinalVal = p2floatFinalVal;
    // The unused unsigned fields are zeroed, leaving p2uintFinalVal null for a decimal entry.
    S_Tenkey.uintMinVal = 0u;
    S_Tenkey.uintMaxVal = 0u;
    S_Tenkey.uintStartVal = 0u;
    S_Tenkey.p2uintFinalVal = nullptr;
    return openTenKey(enumAccess);
}

bool isGoodTenKeyUintString(void) {
    // Checks the GUIX input buffer directly, which is the text on screen, not a copy kept in the
    // record.
    return tenKeyUintTextGood(TenKeyScreen_TenKeyInputBox_buffer);
}

bool isGoodTenKeyFloatString(void) {
    return tenKeyFloatTextGood(TenKeyScreen_TenKeyInputBox_buffer);
}

void addTenKeyCharacter(char c) {
    // The limit is checked first. At the limit nothing is recorded, not even newChar.
    if (S_Tenkey.currentNumChars >= S_Tenkey.uintMaxChars) {
        return;
    }
    // newChar is set before the type check, so a refused - or . on an unsigned entry is still
    // recorded here.
    S_Tenkey.newChar = c;
    if (S_Tenkey.enumEntryType == TEN_KEY_ENTRY_TYPE_UINT && (c == '-' || c == '.')) {
        return;
    }
    const GX_UBYTE byte = static_cast<GX_UBYTE>(c);
    // The count rises only when GUIX accepts the byte, so it keeps matching the box when an insert
    // fails.
    if (gx_single_line_text_input_character_insert(inputBox(), &byte, 1) == GX_SUCCESS) {
        S_Tenkey.currentNumChars++;
    }
}

UINT TenKeyScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // Cleared on every event, so a value set while a code prompt is built lasts only until this
    // screen handles its next event.
    S_Tenkey.isAuthScreen = 0;
    const ULONG type = event_ptr->gx_event_type;
    // Key clicks are matched before the switch, so they never reach the template handling.
    if (const TenKey* key = keyOf(type)) {
        addTenKeyCharacter(key->character);
        return GX_SUCCESS;
    }
    switch (type) {
    case GX_EVENT_FOCUS_GAINED:
        // Only the first focus gain after a constructor call fills the screen; later ones keep the
        // typed text and the count.
        if (S_Tenkey.IsInputBoxInitialized == 0u) {
            fill();
        }
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_TEN_KEY_BACKSPACE, GX_EVENT_CLICKED):
        // The count drops only if GUIX deleted a character and the count is above zero, so a
        // backspace with the cursor at the start cannot wrap it below 0.
        if (gx_single_line_text_input_backspace(inputBox()) == GX_SUCCESS && S_Tenkey.currentNumChars > 0u) {
            S_Tenkey.currentNumChars--;
        }
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_TEN_KEY_LEFT, GX_EVENT_CLICKED):
        // The cursor keys move only the insertion point and leave the count unchanged.
        gx_single_line_text_input_left_arrow(inputBox());
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_TEN_KEY_RIGHT, GX_EVENT_CLICKED):
        gx_single_line_text_input_right_arrow(inputBox());
        return GX_SUCCESS;
    default:
        return appTemplateEvent(window, event_ptr, IDC_TKS_TASK_BTN_0, S_Tenkey.p2TaskBtn0Func,
                                IDC_TKS_TASK_BTN_9, S_Tenkey.p2TaskBtn9Func);
    }
}
