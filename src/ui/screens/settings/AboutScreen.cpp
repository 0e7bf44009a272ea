/*
 * Builds the About screen's value column (model, part ID, eight-digit serial, firmware version,
 * assembly number and a log storage line) and redraws it on every event the screen gets.
 * newAboutScreen stores its arguments in S_About and opens the screen. AboutScreenEventHandler
 * then reads S_About, writes the log storage line into one file-scope buffer, and joins it with
 * the other values into a second buffer shown in the text view. The log storage line comes from
 * one of two sources, chosen at compile time: the stored format status and time, or the SD card
 * service's current state.
 */
#include "ui/screens/settings/AboutScreen.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "clock/RtcCalendar.h"
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "sdcard/SdCardStatus.h"
#include "ui/screens/home/HomeNotices.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/settings/UnitIdentity.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "usb/ImageBackup.h"

// The one record newAboutScreen fills and the handler reads. It keeps pointers to the caller's
// strings, not copies, so those strings must stay valid while the screen is shown.
Struct_AboutScreen S_About;

namespace {

// "Version 00-05-00" is shown from its ninth character.
constexpr size_t kVersionWordChars = 8;

// File-scope, so it starts zeroed (an empty line) and keeps the last text when storeStatusText
// returns without writing.
char mAboutLogStorage[ABOUT_TEXT_CHARS];
// Filled from mAboutLogStorage and the other values, so the log storage line must be written
// first.
char mAboutValues[ABOUT_TEXT_CHARS];

// States in which the media is still being probed or set up; they are shown as "Checking Format
// 2.0".
bool mediaBusy(E_JrwMediaState state) {
    return state == JRW_MEDIA_STATE_PROBING || state == JRW_MEDIA_STATE_INITIALIZE_PENDING ||
           state == JRW_MEDIA_STATE_INITIALIZING;
}

// Any of the three needs-initialization states gives "Format 2.0 required".
bool mediaNeedsInitialization(E_JrwMediaState state) {
    return state == JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION ||
           state == JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION;
}

// The order of the tests decides the text when several states hold at once. For example, an I/O
// error card state while the media is still probing gives "SD I/O error n", not "Checking".
[[maybe_unused]] void storeStatusText(char* text, size_t size) {
    S_SdHomeLook s;
    if (!appSdCardLook(&s)) {
        return; // the SD Card Thread is changing its status: the line stays until the next event
    }
    // All later tests read this one snapshot, so they cannot disagree with each other.
    const uint32_t card = s.CardState;
    const E_SdCardDetectionState detection = s.Detection.State;
    const E_JrwMediaState media = s.Media.State;
    // The number printed in the I/O error and no-card texts.
    const unsigned long last = gSdCardLastStatus;
    // Ready is reported only when both the card state and the media state agree.
    if (card == SD_CARD_STATE_RAW_JRW && media == JRW_MEDIA_STATE_JRW_READY) {
        snprintf(text, size, "Format 2.0 OK");
    } else if (card == SD_CARD_STATE_IO_ERROR || detection == SD_CARD_DETECTION_READ_ERROR ||
               media == JRW_MEDIA_STATE_IO_ERROR) {
        snprintf(text, size, "SD I/O error %lu", last);
    } else if (mediaBusy(media) || detection == SD_CARD_DETECTION_UNCHECKED ||
               detection == SD_CARD_DETECTION_CHECKING) {
        snprintf(text, size, "Checking Format 2.0");
    } else if (detection == SD_CARD_DETECTION_NEEDS_INITIALIZATION || mediaNeedsInitialization(media)) {
        snprintf(text, size, "Format 2.0 required");
    } else if (media == JRW_MEDIA_STATE_UNSUPPORTED) {
        snprintf(text, size, "Format 2.0 unsupported");
    } else if (media == JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN) {
        snprintf(text, size, "Format 2.0 invalid");
    } else if (detection == SD_CARD_DETECTION_NO_RESPONSE || card == SD_CARD_STATE_UNAVAILABLE) {
        snprintf(text, size, "No SD card (%lu)", last);
    } else {
        snprintf(text, size, "Log storage unavailable");
    }
}

} // namespace

// Status 0 gives the verdict "OK" and any other value gives "Bad". A stored time of zero means no
// time is known, so status 0 with time 0 gives "OK fmt unknown".
void appAboutFormatStatusText(char* text, size_t size, uint32_t format_status, uint32_t format_seconds2017) {
    const char* verdict = format_status == 0u ? "OK" : "Bad";
    if (format_seconds2017 == 0u) {
        snprintf(text, size, "%s fmt unknown", verdict);
        return;
    }
    struct tm t;
    // Adds RTC_UNIX_SECONDS_AT_2017 to the stored count to put it on the scale
    // PopulateTimeDateFromUtc takes; the addition is done in 64 bits.
    PopulateTimeDateFromUtc(&t, static_cast<int64_t>(format_seconds2017) + RTC_UNIX_SECONDS_AT_2017);
    char when[24];
    // strftime returns 0 when the result does not fit. The time is then left empty, and the line
    // reads "OK fmt " with nothing after it.
    if (strftime(when, sizeof(when), "%Y-%m-%d:%H:%M", &t) == 0) {
        when[0] = '\0';
    }
    snprintf(text, size, "%s fmt %s", verdict, when);
}

// kAppEarlierRelease picks the source at compile time; only one branch runs in a build.
void appAboutLogStorageStatus(char* text, size_t size) {
    if constexpr (kAppEarlierRelease) {
        appAboutFormatStatusText(text, size, gSdCardFormatStatus, gRamConfig.Log_LastFmtTimestamp);
    } else {
        storeStatusText(text, size);
    }
}

// Joins the six values with '\r' between them, with none after the last. A null value counts as an
// empty line.
void appAboutValueText(char* text, size_t size, const char* model, const char* part_id, uint32_t serial,
                       const char* version, const char* assembly, const char* log_storage) {
    // The version is shown only when it is longer than eight characters. A shorter one, such as
    // "V1", gives an empty line.
    const char* shown_version =
        version != nullptr && strlen(version) > kVersionWordChars ? version + kVersionWordChars : "";
    // At most size - 1 characters: the lines after an overlong one are cut.
    if (size == 0) {
        // With no room at all, nothing is written, not even the terminator.
        return;
    }
    size_t used = 0;
    // Slot 2 is a placeholder until the serial text has been formatted.
    const char* lines[] = {model, part_id, nullptr, shown_version, assembly, log_storage};
    char serial_text[16];
    // The serial is padded to eight digits, so 1234 gives "00001234". Larger numbers show all
    // their digits, and 16 bytes holds the widest uint32_t.
    snprintf(serial_text, sizeof(serial_text), "%08lu", (unsigned long)serial);
    lines[2] = serial_text;
    for (size_t i = 0; i < sizeof(lines) / sizeof(lines[0]); ++i) {
        // Keeping used + 1 below size always leaves room for the terminator. With size 5 and model
        // "ABCDEFG", the result is "ABCD" and every later line is dropped.
        for (const char* c = lines[i] != nullptr ? lines[i] : ""; *c != '\0' && used + 1u < size; ++c) {
            text[used++] = *c;
        }
        // A separator is written only between lines and only while there is room for it.
        if (i + 1u < sizeof(lines) / sizeof(lines[0]) && used + 1u < size) {
            text[used++] = '\r';
        }
    }
    text[used] = '\0';
}

// Opened at all-access levels; it returns to the Settings menu. The right button runs
// doNothingFunction with no picture, and no content text is passed.
void appMenuSettings_About(void) {
    newAboutScreen(ALL_ACCESS, GX_STRING_ID_T_ABOUT, gx_widget_of(&MenuSettingsScreen), appMenuSettings,
                   GX_PIXELMAP_ID_T_BT_ARRREV, doNothingFunction, 0, GX_STRING_ID_S_MFG_BY, "",
                   S_CurrentHeader.charModel, gRamConfig.PartId, gRamConfig.Sys_SerialNumber,
                   USB_IMAGE_VERSION_TEXT);
}

// Only stores the arguments and opens the screen with the idle time-out. All drawing happens in
// the event handler.
void newAboutScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb, GX_WIDGET* p2gxWidReturnScreen,
                    T_ScreenFunc p2TaskBtn0Func, GX_RESOURCE_ID gxPixIdSlctBtnDecBg,
                    T_ScreenFunc p2TaskBtn9Func, GX_RESOURCE_ID gxPixIdTaskBtn9Bg,
                    GX_RESOURCE_ID gxStrIdContentByGXID, const char* p2ContentText, const char* p2Model,
                    const char* p2PartId, uint32_t p2SerialNumber, const char* p2FwVersion) {
    Struct_AboutScreen& s = S_About;
    s.screenInit = 0;
    s.enumAccess = enumAccess;
    s.gxStrIdCrumb = gxStrIdCrumb;
    s.p2gxWidReturnScreen = p2gxWidReturnScreen;
    s.p2TaskBtn0Func = p2TaskBtn0Func;
    s.gxPixIdSlctBtnDecBg = gxPixIdSlctBtnDecBg;
    s.p2TaskBtn9Func = p2TaskBtn9Func;
    s.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    s.gxStrIdContentByGXID = gxStrIdContentByGXID;
    s.p2ContentText = p2ContentText;
    s.p2Model = p2Model;
    s.p2PartId = p2PartId;
    s.p2SerialNumber = p2SerialNumber;
    s.p2FwVersion = p2FwVersion;
    (void)appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&AboutScreen), IDLE_TIME_OUT_TICKS, 0);
}

// Every event, focus gain included, refreshes the header, crumb, value text and button pictures
// before dispatch, so the log storage line follows the SD card state while the screen is shown.
UINT AboutScreenEventHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    const Struct_AboutScreen& s = S_About;
    appHeaderModelShow(&AboutScreen.AboutScreen_Header);
    gx_prompt_text_id_set(&AboutScreen.AboutScreen_Header.tplHd_Crumbs, s.gxStrIdCrumb);
    appAboutLogStorageStatus(mAboutLogStorage, sizeof(mAboutLogStorage));
    appAboutValueText(mAboutValues, sizeof(mAboutValues), s.p2Model, s.p2PartId, s.p2SerialNumber,
                      s.p2FwVersion, GetAssyNumberString(gHardwareVersion), mAboutLogStorage);
    gx_multi_line_text_view_text_set(&AboutScreen.AboutScreen_AboutModPartData, mAboutValues);
    appTaskPromptSet(&AboutScreen.AboutScreen_TaskBtn0, s.gxPixIdSlctBtnDecBg);
    appTaskPromptSet(&AboutScreen.AboutScreen_TaskBtn9, s.gxPixIdTaskBtn9Bg);
    // Focus gain stops here, after the refresh, and skips the template's handling.
    if (event_ptr->gx_event_type == GX_EVENT_FOCUS_GAINED) {
        return GX_SUCCESS;
    }
    return appTemplateEvent(window, event_ptr, IDB_ABOUT_TASK_BTN_0, s.p2TaskBtn0Func, IDB_ABOUT_TASK_BTN_9,
                            s.p2TaskBtn9Func);
}
