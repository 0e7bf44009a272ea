// The select-from-list screen (SelectFromListScreen): steps with plus and minus through a list of
// texts, without wrapping; the enter callback (task button 9) stores the index where its owner
// decides (p2EepromIndex is for it). The start index is brought into the list, and every entry is
// copied bounded into the screen. GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

#define SELECT_FROM_LIST_TEXT_CHARS 75u

typedef struct S_SelectFromListScreenCache {
    char charPad[SELECT_FROM_LIST_TEXT_CHARS]; // the entry shown
} S_SelectFromListScreenCache;

typedef struct S_SelectFromListScreen {
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdTaskBtn0Bg;
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdTitle;
    const char* p2Title;
    GX_RESOURCE_ID gxStrIdInfo_1;
    const char* p2Info_1;
    GX_RESOURCE_ID gxStrIdInfo_2;
    const char* p2Info_2;
    uint32_t startIndex; // the current index, 0..maxIndex
    uint32_t maxIndex;   // the last index
    const char* const* p2listPointers;
    uint32_t* p2EepromIndex; // where the enter callback stores the choice
    S_SelectFromListScreenCache Cache;
} S_SelectFromListScreen;

extern S_SelectFromListScreen S_SelectFromList;

// Stores the arguments (a start index beyond maxIndex becomes maxIndex) and opens the screen through
// the access gate with the idle time-out. Returns the gate's result (0: opened).
UINT newSelectFromListScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                             GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle,
                             const char* p2Title, GX_RESOURCE_ID gxStrIdInfo_1, const char* p2Info_1,
                             GX_RESOURCE_ID gxStrIdInfo_2, const char* p2Info_2, uint32_t startIndex,
                             uint32_t maxIndex, const char* const* p2listPointers, uint32_t* p2EepromIndex);
// Step the index and show the current entry.
void sfl_IncCurrentIndex(void);
void sfl_DecCurrentIndex(void);
void sfl_DisplayCurrentString(void);
