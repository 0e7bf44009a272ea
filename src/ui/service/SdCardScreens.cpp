#include "ui/service/SdCardScreens.h"

#include <stdio.h>

#include "core/AppVeeprom.h"
#include "sdcard/SdCardChartCache.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardStatus.h"
#include "ui/frame/HMI_MainEventHandler.h"
#include "ui/screens/menus/MenuTree.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/screens/messages/ProgressScreen.h"
#include "ui/service/SdCardStatusTexts.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"
#include "ui/service/ServiceScreenSupport.h"

bool mJrwFormatFromHome;

namespace {

// The last whole copies of the status blocks the screens show, and the blocks a copy is read into
// first (too large for the GUI thread's stack). The screens never wait for a writer: when no whole
// copy comes within the event, they show the last whole copy they had.
S_SdCardStatusSnapshot mSdStatus;
S_SdCardStatusSnapshot mSdStatusRead;
bool mSdStatusWhole;
S_JrwChartCacheStatus mChartStatus;
S_JrwChartCacheStatus mChartStatusRead;
bool mChartStatusWhole;
S_ConfigSemanticStatus mConfigStatus;
S_ConfigPersistenceStatus mConfigSaving;

// A fresh whole copy of the card's status, else the last whole one; false when there never was one.
bool sdStatusShown() {
    if (SdCardTryGetStatusSnapshot(&mSdStatusRead)) {
        mSdStatus = mSdStatusRead;
        mSdStatusWhole = true;
    }
    return mSdStatusWhole;
}

bool chartStatusShown() {
    if (SdCardTryGetJrwChartCacheStatus(&mChartStatusRead)) {
        mChartStatus = mChartStatusRead;
        mChartStatusWhole = true;
    }
    return mChartStatusWhole;
}

// A status screen: its text in the small font, both buttons back to the settings menu unless the
// caller gives a forward button.
void statusScreen(E_ScreenAccess access, const char* text, T_ScreenFunc right,
                  GX_RESOURCE_ID right_pixelmap) {
    newMsgNavScreenWithFont(access, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), appMenuSettings,
                            GX_PIXELMAP_ID_T_BT_ARRREV, right, right_pixelmap, 0, text,
                            GX_FONT_ID_NS_BOLD_24);
}

// The initialization warnings: factory level on every way in, in `font`.
void warning(const char* text, T_ScreenFunc right, GX_RESOURCE_ID right_pixelmap, GX_RESOURCE_ID font) {
    newMsgNavScreenWithFont(FACTORY_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(),
                            appJrwMediaReturn, GX_PIXELMAP_ID_T_BT_CANCEL, right, right_pixelmap, 0, text,
                            font);
}

} // namespace

void appSdCardIdentity(void) {
    char* text = S_MsgNav.Cache.char512;
    if (sdStatusShown()) {
        sdCardIdentityText(&mSdStatus, text, MSG_NAV_TEXT_CHARS);
    } else {
        snprintf(text, MSG_NAV_TEXT_CHARS, "%s", SD_STATUS_BUSY_TEXT);
    }
    statusScreen(OPERATOR_ACCESS, text, appMenuSettings, GX_PIXELMAP_ID_T_BT_CHECKMARK);
}

void appJrwMediaDashboard(void) {
    char* text = S_MsgNav.Cache.char512;
    const bool sd_status = sdStatusShown();
    const bool chart_status = chartStatusShown();
    if (!sd_status || !chart_status) {
        snprintf(text, MSG_NAV_TEXT_CHARS, "%s", SD_STATUS_BUSY_TEXT);
        statusScreen(FACTORY_ACCESS, text, appMenuSettings, GX_PIXELMAP_ID_T_BT_CHECKMARK);
        return;
    }
    // Decided on the copy shown; the request checks the card again.
    const bool eligible = SdCardJrwSnapshotEligible(&mSdStatus);
    jrwMediaDashboardText(&mSdStatus.Media, &mChartStatus, eligible, text, MSG_NAV_TEXT_CHARS);
    if (eligible) {
        statusScreen(FACTORY_ACCESS, text, appJrwMediaServiceFirstWarning, GX_PIXELMAP_ID_T_BT_ARRFWD);
    } else {
        statusScreen(FACTORY_ACCESS, text, appMenuSettings, GX_PIXELMAP_ID_T_BT_CHECKMARK);
    }
}

void appConfigSemanticStatus(void) {
    // Both blocks through their publications (the Misc thread writes them while it saves); a block
    // that stays in the middle of a change shows its last whole copy.
    S_ConfigSemanticStatus semantic;
    if (AppConfigCopySemanticStatus(&semantic)) {
        mConfigStatus = semantic;
    }
    S_ConfigPersistenceStatus saving;
    AppConfigGetPersistenceStatus(&saving);
    if (saving.Sequence != 0) { // all zero: no consistent copy came
        mConfigSaving = saving;
    }
    configSemanticStatusText(&mConfigStatus, &mConfigSaving, S_MsgNav.Cache.char512, MSG_NAV_TEXT_CHARS);
    statusScreen(FACTORY_ACCESS, S_MsgNav.Cache.char512, appMenuSettings, GX_PIXELMAP_ID_T_BT_CHECKMARK);
}

void appJrwMediaServiceFirstWarning(void) {
    mJrwFormatFromHome = false;
    appJrwMediaFirstWarning();
}

void appJrwMediaHomeFirstWarning(void) {
    mJrwFormatFromHome = true;
    appJrwMediaFirstWarning();
}

// The first warning takes eight lines in the message screen's usual face, one more than the box
// holds, and its last line, the instruction, was lost: it is shown in the next smaller face, in
// which its seven lines fit (the second still wraps once).
void appJrwMediaFirstWarning(void) {
    warning("JRW whole-card commissioning\r\rThis card requires JRW media 2.0. Initialization "
            "permanently\rremoves "
            "all existing records, partitions, and files.\r\rPress Forward to continue.",
            appJrwMediaFinalWarning, GX_PIXELMAP_ID_T_BT_ARRFWD, GX_FONT_ID_NS_BOLD_30);
}

void appJrwMediaFinalWarning(void) {
    warning("FINAL WARNING\r\rErase the ENTIRE SD card and convert it to JRW triple media 2.0?\r\rPress "
            "Cancel to "
            "preserve it.\rPress Check to ERASE and INITIALIZE.",
            appJrwMediaInitialize, GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_FONT_ID_NS_BOLD_36);
}

void appJrwMediaInitialize(void) {
    newProgressScreen(
        GX_STRING_ID_T_FORMAT_SD_DRIVE, serviceSettingsReturn(), appJrwMediaReturn, appJrwMediaReturn, 0,
        "\rInitializing JRW triple media 2.0\rFormatting, reopening, writing, and verifying the "
        "commissioning record.\rRemain on this screen until Success or Error is displayed.",
        GX_STRING_ID_T_SD_901, GX_STRING_ID_T_SD_901, GX_STRING_ID_T_OE_902,
        GX_STRING_ID_T_SD_ERASED_RECORDS);
    const uint32_t status = SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION);
    if (status == SD_CARD_REQUEST_ACCEPTED) {
        mProgressUsesJrwInitializationStatus = true;
        return;
    }
    // The refusal reveals nothing: it shows at every level, so that whoever asked sees it.
    snprintf(S_MsgNav.Cache.char512, sizeof(S_MsgNav.Cache.char512),
             "\r\rJRW initialization was not started.\rRequest status: 0x%02X\r\rReturn to service 468 and "
             "review the current media state.",
             static_cast<unsigned>(status));
    newMsgNavScreen(ALL_ACCESS, GX_STRING_ID_T_DIAGNOSTICS, serviceSettingsReturn(), appJrwMediaReturn,
                    GX_PIXELMAP_ID_T_BT_ARRREV, appJrwMediaReturn, GX_PIXELMAP_ID_T_BT_CHECKMARK, 0,
                    S_MsgNav.Cache.char512);
}

void appJrwMediaReturn(void) {
    if (mJrwFormatFromHome) {
        mJrwFormatFromHome = false;
        appMain();
        return;
    }
    appJrwMediaDashboard();
}
