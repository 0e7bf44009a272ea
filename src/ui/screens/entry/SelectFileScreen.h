// The select-file screen (SelectFileScreen): steps through the update-image names the USB service
// listed in gUpdateFileNameList; the right arrow moves toward the first name, the left one toward
// the last. The enter callback (task button 9) takes uintCurrentIndex. Indexes are kept inside the
// list and names are copied bounded. GUI system thread only.
#pragma once

#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

#define SELECT_FILE_TEXT_CHARS 75u

typedef enum E_FileNameTypes : uint8_t {
    FILE_NAME_TYPE_IMAGE = 0,
} E_FileNameTypes;

typedef struct S_SelectFileScreenCache {
    char charFilePad[SELECT_FILE_TEXT_CHARS]; // the name shown
} S_SelectFileScreenCache;

typedef struct S_SelectFileScreen {
    E_ScreenAccess enumAccess;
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
    uint32_t uintCurrentIndex;
    uint32_t uintMaxIndex;
    E_FileNameTypes E_FileType;
    S_SelectFileScreenCache Cache;
} S_SelectFileScreen;

extern S_SelectFileScreen S_SelectFile;

// Stores the arguments (the last index no further than the list's last slot, the current one no
// further than the last index) and opens the screen through the access gate with the idle
// time-out. Returns the gate's result (0: opened).
UINT newSelectFileScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                         GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                         GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                         GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle, const char* p2Title,
                         GX_RESOURCE_ID gxStrIdInfo_1, const char* p2Info_1, GX_RESOURCE_ID gxStrIdInfo_2,
                         const char* p2Info_2, uint32_t uintCurrentIndex, uint32_t uintMaxIndex,
                         E_FileNameTypes E_FileType);
// Step the index (toward the last name, toward the first) and show the current name.
void appFns_IncCurrentFileIndex(void);
void appFns_DecCurrentFileIndex(void);
void appFns_DisplayCurrentFileName(void);
