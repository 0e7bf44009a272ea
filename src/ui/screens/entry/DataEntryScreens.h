// The data-entry screen (DataEntryScreen): a number or a yes/no value with limits, a default and
// plus and minus buttons whose step grows while they are held. The enter callback (task button 9)
// stores the value from the record. The screen also publishes its unsigned value in
// gCurrentEditValueInteger, which the 4-20 mA output follows while a loop calibration runs; the
// calibration ends whenever the screen is left (any task button, the idle time-out, any other
// screen opened). GUI system thread only.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/EntryRules.h"

#define DATA_ENTRY_VALUE_CHARS 30u
#define DATA_ENTRY_PAD_CHARS 50u

typedef enum E_BoolType : uint8_t {
    BOOL_TYPE_YES_NO = 0,
    BOOL_TYPE_ON_OFF = 1,
} E_BoolType;

typedef enum E_NumericType : uint8_t {
    NUM_TYPE_FLOAT_1_DP = 0,
    NUM_TYPE_UINT = 1,
    NUM_TYPE_BOOL = 2,
    NUM_TYPE_FLOAT_PLUS_MINUS_1_DP = 3,
} E_NumericType;

typedef struct S_DataEntryScreenCache {
    bool isSetpoint; // the value being edited is the temperature set point
} S_DataEntryScreenCache;

typedef struct S_DataEntryScreen {
    uint32_t screenInit;
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    GX_RESOURCE_ID gxStrIdTitle;
    const char* p2Title;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdInfo_1;
    const char* p2Info_1;
    GX_RESOURCE_ID gxStrIdInfo_2;
    const char* p2Info_2;
    GX_RESOURCE_ID gxStrIdUnits;
    const char* p2Units;
    char valuePrompt[DATA_ENTRY_VALUE_CHARS]; // the value as shown
    int32_t intCurrentEditValue;
    int32_t intMinEditValue;
    int32_t intMaxEditValue;
    int32_t intDefaultVal;
    int32_t* p2IntSaveValue;
    float floatCurrentEditValue;
    float floatMinEditValue;
    float floatMaxEditValue;
    float floatDefaultVal;
    float* p2FloatSaveValue;
    E_BoolType enumBoolType;
    E_NumericType enumNumericType;
    char pad1[DATA_ENTRY_PAD_CHARS]; // text buffers callers use for their info lines
    char pad2[DATA_ENTRY_PAD_CHARS];
    S_DataEntryScreenCache Cache;
} S_DataEntryScreen;

// The data-entry screen's record.
extern S_DataEntryScreen S_DataEntry;

// A decimal value with one decimal; a start value outside the limits opens at the default.
// Returns the gate's result (0: opened).
UINT newDataEntryScreen_Float(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                              GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                              float floatCurrentEditValue, float floatMinEditValue, float floatMaxEditValue,
                              float floatDefaultVal, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                              T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                              GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1,
                              const char* p2Info_1, GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2,
                              GX_RESOURCE_ID gxStrIdUnits, const char* p2Units, float* p2FloatSaveValue);
// An integer value; a start value outside the limits opens at the default.
UINT newDataEntryScreen_Int(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                            GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                            GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                            GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle,
                            const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1, const char* p2Info_1,
                            GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2, GX_RESOURCE_ID gxStrIdUnits,
                            const char* p2Units, int32_t intCurrentEditValue, int32_t intMinEditValue,
                            int32_t intMaxEditValue, int32_t intDefaultVal, int32_t* p2IntSaveValue);
// Stores the fields both constructors share.
void prepDataEntryCommon(GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                         T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdTaskBtn0Bg,
                         T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                         GX_RESOURCE_ID gxStrIdTitle, const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1,
                         const char* p2Info_1, GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2,
                         GX_RESOURCE_ID gxStrIdUnits, const char* p2Units);
// One step of the value being edited, with the step the held button has reached.
float adjustFloatOneDpVal(uint32_t direction, float old, float min, float max);
int32_t adjustIntVal(uint32_t direction, int32_t old, int32_t min, int32_t max);
// The decimal value being edited without a negative zero (a value strictly between -0.1 and 0.1
// becomes exactly 0). It changes only the edit value: the live configuration is changed by the
// save callbacks alone.
void removeMinusZero(void);
// Formats the value being edited into valuePrompt and shows it.
void populateNumericValPrompt(void);
// Cancel: back to the return screen (no gate).
void appOnDataEntryScreenScreenDefaultFunction(void);
// The screen manager, before it opens `next` in place of `leaving`: leaving the data-entry screen
// for another screen ends a loop calibration.
void appDataEntryOnScreenSwitch(GX_WIDGET* leaving, GX_WIDGET* next);
