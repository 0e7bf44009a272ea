// The About screen: the maker's text, and the unit's model, part ID, serial number, firmware
// version, assembly number and log storage state, recomputed on every event so the log storage
// line follows the SD card service. GUI system thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gx_api.h"
#include "ui/access/AccessRules.h"
#include "ui/frame/HMI_MainEventHandler.h"

#define ABOUT_TEXT_CHARS 256

typedef struct Struct_AboutScreen {
    uint32_t screenInit;
    E_ScreenAccess enumAccess;
    GX_RESOURCE_ID gxStrIdCrumb;
    GX_WIDGET* p2gxWidReturnScreen;
    T_ScreenFunc p2TaskBtn0Func;
    GX_RESOURCE_ID gxPixIdSlctBtnDecBg; // left button picture
    T_ScreenFunc p2TaskBtn9Func;
    GX_RESOURCE_ID gxPixIdTaskBtn9Bg;
    GX_RESOURCE_ID gxStrIdContentByGXID; // stored, not shown
    const char* p2ContentText;
    const char* p2Model;
    const char* p2PartId;
    uint32_t p2SerialNumber; // the number itself
    const char* p2FwVersion;
} Struct_AboutScreen;

extern Struct_AboutScreen S_About;

// The Settings and Functions menu's About entry.
void appMenuSettings_About(void);
void newAboutScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                    T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdSlctBtnDecBg,
                    T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                    GX_RESOURCE_ID gxStrIdContentByGXID, const char* p2ContentText, const char* p2Model,
                    const char* p2PartId, uint32_t p2SerialNumber, const char* p2FwVersion);

// The log storage line: what the SD card service reports about the card and its media, written
// into `text` (at most `size` - 1 characters); left as it is while the service is changing its
// status (one try: the GUI thread never waits).
void appAboutLogStorageStatus(char* text, size_t size);
// The earlier release's last line: the last format of the card, "OK fmt %Y-%m-%d:%H:%M" (UTC) when
// its marker file was found (status 0), "Bad fmt ..." otherwise, "... unknown" with no time stored.
void appAboutFormatStatusText(char* text, size_t size, uint32_t format_status, uint32_t format_seconds2017);
// The value column: model, part ID, serial number (eight digits), version (without "Version "),
// assembly and log storage, one per line.
void appAboutValueText(char* text, size_t size, const char* model, const char* part_id, uint32_t serial,
                       const char* version, const char* assembly, const char* log_storage);
