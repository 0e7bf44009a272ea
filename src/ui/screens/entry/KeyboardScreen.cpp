/*
 * Runs the on-screen text keyboard. newKeyboardScreen stores the caller's settings and clears
 * IsInputBoxInitialized, then opens the screen through the access gate. The first focus event then
 * fills the input box from the caller's string, cut to maxChars. KeyboardScreenEventHandler maps
 * key clicks through kKeys to addCharacter, handles shift, the arrow keys, backspace and clear
 * itself, and passes every other event, including the two task buttons, to appTemplateEvent.
 * S_KeyboardEntry is the shared state: CurrentNumChars mirrors the text length to enforce
 * maxChars, and IsCapitalLetter picks both the letter case typed and the labels shown by
 * updateKeyboardCase.
 */
#include "ui/screens/entry/KeyboardScreen.h"

#include <stdio.h>

#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// The single keyboard state shared by the opener, the fill, the key handling and the case update.
S_KeyboardScreen S_KeyboardEntry;

namespace {

// One key: its click signal, the character it types, and the button whose label the case update
// rewrites.
struct Key {
    USHORT id;
    char character; // letters in upper case
    GX_TEXT_BUTTON* button;
};

// Letters are stored upper case; addCharacter lowers them when shift is off, and
// updateKeyboardCase uses only these letter entries.
const Key kKeys[] = {
    {IDC_BTN_KEY_1, '1', &KeyboardScreen.KeyboardScreen_Keyboard_1_Btn},
    {IDC_BTN_KEY_2, '2', &KeyboardScreen.KeyboardScreen_Keyboard_2_Btn},
    {IDC_BTN_KEY_3, '3', &KeyboardScreen.KeyboardScreen_Keyboard_3_Btn},
    {IDC_BTN_KEY_4, '4', &KeyboardScreen.KeyboardScreen_Keyboard_4_Btn},
    {IDC_BTN_KEY_5, '5', &KeyboardScreen.KeyboardScreen_Keyboard_5_Btn},
    {IDC_BTN_KEY_6, '6', &KeyboardScreen.KeyboardScreen_Keyboard_6_Btn},
    {IDC_BTN_KEY_7, '7', &KeyboardScreen.KeyboardScreen_Keyboard_7_Btn},
    {IDC_BTN_KEY_8, '8', &KeyboardScreen.KeyboardScreen_Keyboard_8_Btn},
    {IDC_BTN_KEY_9, '9', &KeyboardScreen.KeyboardScreen_Keyboard_9_Btn},
    {IDC_BTN_KEY_0, '0', &KeyboardScreen.KeyboardScreen_Keyboard_0_Btn},
    {IDC_BTN_KEY_A, 'A', &KeyboardScreen.KeyboardScreen_Keyboard_A_Btn},
    {IDC_BTN_KEY_B, 'B', &KeyboardScreen.KeyboardScreen_Keyboard_B_Btn},
    {IDC_BTN_KEY_C, 'C', &KeyboardScreen.KeyboardScreen_Keyboard_C_Btn},
    {IDC_BTN_KEY_D, 'D', &KeyboardScreen.KeyboardScreen_Keyboard_D_Btn},
    {IDC_BTN_KEY_E, 'E', &KeyboardScreen.KeyboardScreen_Keyboard_E_Btn},
    {IDC_BTN_KEY_F, 'F', &KeyboardScreen.KeyboardScreen_Keyboard_F_Btn},
    {IDC_BTN_KEY_G, 'G', &KeyboardScreen.KeyboardScreen_Keyboard_G_Btn},
    {IDC_BTN_KEY_H, 'H', &KeyboardScreen.KeyboardScreen_Keyboard_H_Btn},
    {IDC_BTN_KEY_I, 'I', &KeyboardScreen.KeyboardScreen_Keyboard_I_Btn},
    {IDC_BTN_KEY_J, 'J', &KeyboardScreen.KeyboardScreen_Keyboard_J_Btn},
    {IDC_BTN_KEY_K, 'K', &KeyboardScreen.KeyboardScreen_Keyboard_K_Btn},
    {IDC_BTN_KEY_L, 'L', &KeyboardScreen.KeyboardScreen_Keyboard_L_Btn},
    {IDC_BTN_KEY_M, 'M', &KeyboardScreen.KeyboardScreen_Keyboard_M_Btn},
    {IDC_BTN_KEY_N, 'N', &KeyboardScreen.KeyboardScreen_Keyboard_N_Btn},
    {IDC_BTN_KEY_O, 'O', &KeyboardScreen.KeyboardScreen_Keyboard_O_Btn},
    {IDC_BTN_KEY_P, 'P', &KeyboardScreen.KeyboardScreen_Keyboard_P_Btn},
    {IDC_BTN_KEY_Q, 'Q', &KeyboardScreen.KeyboardScreen_Keyboard_Q_Btn},
    {IDC_BTN_KEY_R, 'R', &KeyboardScreen.KeyboardScreen_Keyboard_R_Btn},
    {IDC_BTN_KEY_S, 'S', &KeyboardScreen.KeyboardScreen_Keyboard_S_Btn},
    {IDC_BTN_KEY_T, 'T', &KeyboardScreen.KeyboardScreen_Keyboard_T_Btn},
    {IDC_BTN_KEY_U, 'U', &KeyboardScreen.KeyboardScreen_Keyboard_U_Btn},
    {IDC_BTN_KEY_V, 'V', &KeyboardScreen.KeyboardScreen_Keyboard_V_Btn},
    {IDC_BTN_KEY_W, 'W', &KeyboardScreen.KeyboardScreen_Keyboard_W_Btn},
    {IDC_BTN_KEY_X, 'X', &KeyboardScreen.KeyboardScreen_Keyboard_X_Btn},
    {IDC_BTN_KEY_Y, 'Y', &KeyboardScreen.KeyboardScreen_Keyboard_Y_Btn},
    {IDC_BTN_KEY_Z, 'Z', &KeyboardScreen.KeyboardScreen_Keyboard_Z_Btn},
    {IDC_BTN_KEY_BANG, '!', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_Bang_Btn},
    {IDC_BTN_KEY_UNDERSCORE, '_', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_UnderScore_Btn},
    {IDC_BTN_KEY_HASHTAG, '#', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_HashTag_Btn},
    {IDC_BTN_KEY_DASH, '-', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_Dash_Btn},
    {IDC_BTN_KEY_PERCENT, '%', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_Percent_Btn},
    {IDC_BTN_KEY_CARROT, '^', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_Carrot_Btn},
    {IDC_BTN_KEY_AMPERSAND, '&', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_Ampersand_Btn},
    {IDC_BTN_KEY_TILDE, '~', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_Tilde_Btn},
    {IDC_BTN_KEY_PARENTHESISOPEN, '(', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_ParenthesisOpen_Btn},
    {IDC_BTN_KEY_PARENTHESISCLOSE, ')', &KeyboardScreen.KeyboardScreen_Keyboard_Sym_ParenthesisClose_Btn},
    {IDC_BTN_KEY_SPACE, ' ', &KeyboardScreen.KeyboardScreen_Keyboard_Space_Btn},
};

// The lower-case labels of the letter keys (the string table holds the upper-case ones).
char mLowerCaseLabels[26][2];

// The text input box that every edit on this screen goes through.
GX_SINGLE_LINE_TEXT_INPUT* inputBox() {
    return &KeyboardScreen.KeyboardScreen_KeyboardInputBox;
}

bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Linear search over the key table; returns nullptr for anything that is not a key click, leaving
// the event to the switch in the handler.
const Key* keyOf(ULONG event_type) {
    for (const Key& key : kKeys) {
        if (event_type == GX_SIGNAL(key.id, GX_EVENT_CLICKED)) {
            return &key;
        }
    }
    return nullptr;
}

// Builds the screen's contents once per opening: header, titles, task buttons, the start text, the
// character count and upper case.
void fill() {
    KEYBOARDSCREEN_CONTROL_BLOCK& s = KeyboardScreen;
    S_KeyboardScreen& k = S_KeyboardEntry;
    appHeaderShow(&s.KeyboardScreen_Header, k.gxStrIdCrumb);
    gx_prompt_text_id_set(&s.KeyboardScreen_KeyboardTitleGXPrompt, k.gxStrIdTitle);
    gx_prompt_text_set(&s.KeyboardScreen_KeyboardTitlePrompt, k.p2Title != nullptr ? k.p2Title : "");
    appTaskPromptSet(&s.KeyboardScreen_TaskBtn0, k.gxPixIdTaskBtn0Bg);
    appTaskPromptSet(&s.KeyboardScreen_TaskBtn9, k.gxPixIdTaskBtn9Bg);
    // Keeps the cursor visible even when the box does not have input focus.
    gx_widget_style_add(gx_widget_of(inputBox()), GX_STYLE_CURSOR_ALWAYS);
    gx_single_line_text_input_buffer_clear(inputBox());
    // Sized like the input box's own buffer, so the start text always fits it.
    char start[sizeof(KeyboardScreen_KeyboardInputBox_buffer)];
    // The precision limits the copy to maxChars and to the buffer less its NUL; with maxChars 8,
    // "ABCDEFGHIJ" starts as "ABCDEFGH". A null edit string starts the box empty.
    snprintf(start, sizeof(start), "%.*s",
             static_cast<int>(k.maxChars < sizeof(start) ? k.maxChars : sizeof(start) - 1),
             k.p2EditString != nullptr ? k.p2EditString : "");
    gx_single_line_text_input_text_set(inputBox(), start);
    // The count starts from what the box actually holds, not from the length of the caller's
    // string.
    k.CurrentNumChars = inputBox()->gx_single_line_text_input_string_size;
    k.IsCapitalLetter = 1;
    updateKeyboardCase();
    // Setting this flag keeps later focus events from refilling the box and discarding the user's
    // edits.
    k.IsInputBoxInitialized = 1;
}

} // namespace

UINT newKeyboardScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                       T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                       T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                       GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, const char* p2EditString,
                       uint32_t maxChars) {
    S_KeyboardScreen& k = S_KeyboardEntry;
    k.enumAccess = enumAccess;
    k.gxStrIdCrumb = gxStrIdCrumb;
    k.p2gxWidReturnScreen = p2gxWidReturnScreen;
    k.p2TaskBtn0Func = p2TaskBtn0Func;
    k.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    k.p2TaskBtn9Func = p2TaskBtn9Func;
    k.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    k.gxStrIdTitle = gxStrIdTitle;
    k.p2Title = p2Title;
    k.p2EditString = p2EditString;
    k.maxChars = maxChars;
    // Clearing the flag makes the next focus event run the fill, so each opening starts from the
    // caller's string again.
    k.IsInputBoxInitialized = 0;
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&KeyboardScreen), IDLE_TIME_OUT_TICKS,
                                              0);
}

void addCharacter(char c) {
    S_KeyboardScreen& k = S_KeyboardEntry;
    // Once the count reaches maxChars, further keys are ignored, and with maxChars 0 nothing can
    // be typed.
    if (k.CurrentNumChars >= k.maxChars) {
        return;
    }
    if (isUpperLetter(c) && k.IsCapitalLetter == 0u) {
        // Adding 32 turns an ASCII upper-case letter into its lower-case form: 'Q' becomes 'q'.
        c = static_cast<char>(c + 32);
    }
    k.NewChar = c;
    const GX_UBYTE byte = static_cast<GX_UBYTE>(c);
    // The count rises only when the insert succeeds, so it keeps matching the box's contents.
    if (gx_single_line_text_input_character_insert(inputBox(), &byte, 1) == GX_SUCCESS) {
        k.CurrentNumChars++;
    }
    updateKeyboardCase();
}

void updateKeyboardCase(void) {
    for (const Key& key : kKeys) {
        // Digits, symbols and space keep their labels in both cases.
        if (!isUpperLetter(key.character)) {
            continue;
        }
        const int letter = key.character - 'A';
        if (S_KeyboardEntry.IsCapitalLetter != 0u) {
            // Relies on the string IDs of the upper-case labels following GX_STRING_ID_C__A
            // consecutively in alphabetical order.
            gx_text_button_text_id_set(key.button, GX_STRING_ID_C__A + static_cast<GX_RESOURCE_ID>(letter));
        } else {
            // The labels live at file scope rather than on the stack, so the pointer handed to the
            // button stays valid after the call returns.
            mLowerCaseLabels[letter][0] = static_cast<char>('a' + letter);
            mLowerCaseLabels[letter][1] = '\0';
            gx_text_button_text_set(key.button, mLowerCaseLabels[letter]);
        }
    }
}

UINT KeyboardScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    S_KeyboardScreen& k = S_KeyboardEntry;
    const ULONG type = event_ptr->gx_event_type;
    // Key clicks are checked before the switch, so all 47 character keys share one path.
    if (const Key* key = keyOf(type)) {
        addCharacter(key->character);
        return GX_SUCCESS;
    }
    switch (type) {
    case GX_EVENT_FOCUS_GAINED:
        // Fills the box only on the first focus after newKeyboardScreen; returning to this screen
        // later keeps the text as edited.
        if (k.IsInputBoxInitialized == 0u) {
            fill();
        }
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_KEY_SHIFT, GX_EVENT_CLICKED):
        // Shift toggles and stays set until pressed again; it is not released after one letter.
        k.IsCapitalLetter = k.IsCapitalLetter != 0u ? 0u : 1u;
        updateKeyboardCase();
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_KEY_LEFT, GX_EVENT_CLICKED):
        // The arrow keys move only the cursor, so the character count is left as is.
        gx_single_line_text_input_left_arrow(inputBox());
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_KEY_RIGHT, GX_EVENT_CLICKED):
        gx_single_line_text_input_right_arrow(inputBox());
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_KEY_BACKSPACE, GX_EVENT_CLICKED):
        // The count is lowered only when the box reports success, and never below zero.
        if (gx_single_line_text_input_backspace(inputBox()) == GX_SUCCESS && k.CurrentNumChars > 0u) {
            k.CurrentNumChars--;
        }
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_BTN_KEY_CLEAR_INPUT, GX_EVENT_CLICKED):
        gx_single_line_text_input_buffer_clear(inputBox());
        // The box is empty after clearing, so the count restarts at zero, and maxChars characters
        // can be typed again.
        k.CurrentNumChars = 0;
        return GX_SUCCESS;
    default:
        // The task buttons, and any event not handled above, go to the shared template handler
        // with this screen's two callbacks.
        return appTemplateEvent(window, event_ptr, IDC_KBS_TASK_BTN_0, k.p2TaskBtn0Func, IDC_KBS_TASK_BTN_9,
                                k.p2TaskBtn9Func);
    }
}
