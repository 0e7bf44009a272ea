// The keyboard screen (KeyboardScreen): a short text (a part ID, a file name) typed on digit,
// letter and symbol keys with shift, space, cursor keys, backspace and CLR. The enter callback
// (task button 9) reads KeyboardScreen_KeyboardInputBox_buffer and checks and stores the text; the
// screen refuses nothing but keys beyond the length limit. It starts in upper case at every
// constructor call; shift holds until it is pressed again. GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

typedef struct S_KeyboardScreen {
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdTitle;
    const char* p2Title;
    const char* p2EditString; // the initial text
    uint32_t maxChars;
    uint32_t IsInputBoxInitialized; // 0 until the screen has been filled after the constructor
    uint32_t CurrentNumChars;       // characters in the entry
    uint32_t IsCapitalLetter;       // 1 upper case, 0 lower case
    char NewChar;                   // the character being inserted
} S_KeyboardScreen;

extern S_KeyboardScreen S_KeyboardEntry;

// Stores the arguments and opens the screen through the access gate with the idle time-out; the
// entry starts with `p2EditString` cut to `maxChars` characters. Returns the gate's result.
UINT newKeyboardScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                       T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                       T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                       GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, const char* p2EditString,
                       uint32_t maxChars);
// A key: inserts `c` at the cursor (a letter in the current case) unless the entry is full.
void addCharacter(char c);
// Labels the letter keys in the current case.
void updateKeyboardCase(void);
