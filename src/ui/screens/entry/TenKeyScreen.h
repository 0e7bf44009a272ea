// The ten-key screen (TenKeyScreen): a number entry, unsigned or decimal, in a one-line text input.
// Its constructors take the texts, limits, task-button callbacks and access level; the enter
// callback (task button 9) reads TenKeyScreen_TenKeyInputBox_buffer, checks and stores the value
// (the screen itself refuses nothing but keys beyond the length limit, and "-" and "." on an
// unsigned entry). The access gate's code prompts are ten-key entries too. GUI system thread only.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

typedef enum E_TenKeyEntryTypes : uint8_t {
    TEN_KEY_ENTRY_TYPE_FLOAT = 0,
    TEN_KEY_ENTRY_TYPE_UINT = 1,
} E_TenKeyEntryTypes;

typedef struct S_TenkeyScreenCache {
    uint32_t SpecialFunctionCode; // the service code being entered (service-code screen)
    GX_RESOURCE_ID AccessCodeMsg; // banner of a code prompt; 0 for none
} S_TenkeyScreenCache;

typedef struct S_TenkeyScreen {
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func; // cancel
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func; // enter
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdTitle; // the title by id ...
    const char* p2Title;         // ... or as text (one of them is left empty)
    uint32_t uintMaxChars;       // most characters the entry may hold
    float floatMinVal;
    float floatMaxVal;
    float floatStartVal;
    float* p2floatFinalVal;
    uint32_t uintMinVal;
    uint32_t uintMaxVal;
    uint32_t uintStartVal;
    uint32_t* p2uintFinalVal;
    uint32_t IsInputBoxInitialized; // 0 until the screen has been filled after the constructor
    uint32_t currentNumChars;       // characters in the entry
    char newChar;                   // the character being inserted
    E_TenKeyEntryTypes enumEntryType;
    uint32_t isAuthScreen; // 1 while the access gate builds a code prompt
    S_TenkeyScreenCache Cache;
} S_TenkeyScreen;

extern S_TenkeyScreen S_Tenkey;
// The last ordinary entry (not a code prompt), kept so that a gated entry comes back intact after
// its code prompt.
extern S_TenkeyScreen S_TenkeyStore;

// An unsigned entry (start value 0 opens empty). Returns the gate's result (0: opened).
UINT newTenKeyScreen_Uint(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                          GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                          GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                          GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                          uint32_t uintMaxChars, uint32_t uintMinVal, uint32_t uintMaxVal,
                          uint32_t uintStartVal, uint32_t* p2uintFinalVal);
// A decimal entry; the start text keeps the start value's precision.
UINT newTenKeyScreen_Float(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                           GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                           GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                           GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                           uint32_t uintMaxChars, float floatMinVal, float floatMaxVal, float floatStartVal,
                           float* p2floatFinalVal);

// The entry holds neither "-" nor "." (an empty entry is good).
bool isGoodTenKeyUintString(void);
// The entry has no "-" after its first character and at most one ".".
bool isGoodTenKeyFloatString(void);
// A key: inserts `c` at the cursor unless the entry is full or `c` is "-" or "." on an unsigned
// entry.
void addTenKeyCharacter(char c);
