// The Misc thread: starts the real-time clock at power-on, keeps the file system's clock in step,
// saves the configuration on request (with retries), applies factory defaults on request and
// plays sounds. It loops every tick.
#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "earlier/EarlierConfig.h"
#include "misc/MiscAudioPlayer.h"
#include "misc/MiscThread.h"
#include "clock/RtcClock.h"
#include "synergy_gen/Thread_Misc.h"
#include "synergy_gen/hal_data.h"

#define MISC_FILE_SYSTEM_CLOCK_SYNC_SECONDS 60u
#define MISC_SAVE_RETRIES 2u
#define MISC_VOLUME_FULL_SCALE 4095u

volatile uint32_t gIsMiscThreadRunning;
uint32_t mMiscErrorCount;
uint32_t miscErr;
uint32_t mSaveFailureCount;

static uint32_t mLastFileSystemClockSync;

void MiscCountError(uint32_t status) {
    if (status != 0u) {
        mMiscErrorCount = mMiscErrorCount + 1u;
        miscErr = status;
    }
}

static void syncFileSystemClock(void) {
    const uint32_t now = gSeconds2017;
    if (now >= mLastFileSystemClockSync &&
        now - mLastFileSystemClockSync < MISC_FILE_SYSTEM_CLOCK_SYNC_SECONDS) {
        return;
    }
    const UINT status = FileXSyncSystemClockFromRtc();
    if (status == 0u) {
        mLastFileSystemClockSync = now;
    } else {
        MiscCountError(status);
    }
}

static void saveConfiguration(void) {
    gIsSaveConfigToEeprom = 0;
    if constexpr (kAppEarlierRelease) {
        (void)SaveConfigToEeprom(); // the earlier release saves once per request, without retries
        return;
    }
    if (SaveConfigToEeprom()) {
        mSaveFailureCount = 0;
        return;
    }
    if ((AppConfigGetSemanticStatus()->StartupEvents & CONFIG_EVENT_STORAGE_FAILURE) == 0u) {
        mSaveFailureCount = 0; // the record was rejected: saving it again would not help
        return;
    }
    mSaveFailureCount = mSaveFailureCount + 1u;
    if (mSaveFailureCount <= MISC_SAVE_RETRIES) {
        AppConfigMarkSaveRetryPending();
        gIsSaveConfigToEeprom = 1;
    } else {
        AppConfigMarkSaveStorageFailureTerminal();
        mSaveFailureCount = 0;
    }
}

// One configuration request per pass: a save first, then full, then soft factory defaults.
static void serveConfigurationRequests(void) {
    if (gIsSaveConfigToEeprom == 1u) {
        saveConfiguration();
    } else if (gIsRestoreFactoryDefaults == CONFIG_RESTORE_FULL_FACTORY_DEFAULTS) {
        gIsRestoreFactoryDefaults = 0;
        InitConfigToFactoryDefaults(0);
    } else if (gIsRestoreFactoryDefaults == CONFIG_RESTORE_SOFT_FACTORY_DEFAULTS) {
        gIsRestoreFactoryDefaults = 0;
        InitConfigToSoftFactoryDefaults(0);
    }
}

static void startAudio(void) {
    MiscCountError((uint32_t)g_sf_audio_playback.p_api->close(g_sf_audio_playback.p_ctrl));
    MiscCountError(
        (uint32_t)g_sf_audio_playback.p_api->open(g_sf_audio_playback.p_ctrl, g_sf_audio_playback.p_cfg));
    MiscCountError((uint32_t)g_volume_dac.p_api->open(g_volume_dac.p_ctrl, g_volume_dac.p_cfg));
    MiscCountError((uint32_t)g_volume_dac.p_api->write(g_volume_dac.p_ctrl, MISC_VOLUME_FULL_SCALE));
}

// Each played buffer releases the next refill.
void sf_audio_playback_callback(sf_audio_playback_callback_args_t* p_args) {
    (void)p_args;
    (void)tx_semaphore_ceiling_put(&g_sf_audio_playback_semaphore, 1);
}

void Thread_Misc_entry(void) {
    gIsClockInitialized = 0;
    MiscAudioCreate();

    RtcPowerOnCheck();
    gIsClockInitialized = 1;
    MiscCountError(FileXSyncSystemClockFromRtc());
    mLastFileSystemClockSync = gSeconds2017;

    startAudio();
    mSaveFailureCount = 0;

    for (;;) {
        gIsMiscThreadRunning = gIsMiscThreadRunning + 1u;
        RtcClockService();
        if constexpr (kAppEarlierRelease) {
            earlierKeepMachineTypeTlq();
        }
        syncFileSystemClock();
        serveConfigurationRequests();
        MiscAudioServeRequest();
        MiscAudioRefill();
        tx_thread_sleep(1);
    }
}
