/*
 * Defines the shared globals, which are all zero at reset, together with the locked bit updates of
 * gPowerOnStatus and gMainSystemErrors and the start-up completion test. Interrupts are held off
 * around each read-modify-write, so a thread or interrupt that writes the same word in between
 * cannot lose its bits.
 */
#include "core/AppVariables.h"

S_Config gRamConfig;
S_Config gRamConfigCache;
volatile uint32_t gIsSaveConfigToEeprom;
volatile uint32_t gIsRestoreFactoryDefaults;

// MsTimerIsr advances gMsTicks, gUserMsTicks and gSeconds2017 each millisecond or second. The
// clock code rewrites gSeconds2017 with interrupts off.
volatile uint32_t gMsTicks;
volatile uint32_t gUserMsTicks;
volatile uint32_t gSeconds2017;
volatile int32_t gTlqMainHeaterOnTicks;

volatile uint32_t gIsDoorCommunicationsWatchdogAllowed;
volatile uint32_t gSer_9_MsSinceLastCharTicks;
volatile uint32_t gSer_9_IsComTimeoutError;
TX_SEMAPHORE g_process_Door_msg_semaphore;

uint32_t gHardwareVersion;
uint32_t HalErr;
volatile uint32_t gPowerOnStatus;
volatile uint32_t gMainSystemErrors;
volatile uint32_t gIsWatchdogTimerEnabled;

volatile uint32_t gIsSdCardAvailable;
volatile uint32_t gSdCardState;
volatile uint32_t gSdCardLastStatus;

volatile uint32_t gGenericProgressPercent;
volatile uint32_t gGenericProgressStep;

volatile float gCurrentMainRawTemp_LM73;
volatile float gCurrentMainTemp_LM73;
volatile float gCurrentMainRawTemp_RTD;
volatile float gCurrentMainTemp_RTD;
volatile float gCurrentMainRawTemp;
volatile float gCurrentMainTemp;
volatile uint32_t gIsMainTempValid;
volatile uint32_t gMainTempFaults;
volatile uint32_t gMainAdCts_RTD;
volatile uint32_t gMainAdCts_LM73;
volatile uint16_t gDacOutCounts;
volatile uint32_t gIsCom485ThreadRunning;
volatile uint32_t gIsNewComIoSecond;
volatile uint32_t gIsStopCommunications;
volatile uint32_t gIsCommunicationsStopped;
volatile uint32_t gCalibratingCurrentLoopKey;
volatile uint32_t gCurrentEditValueInteger;

volatile uint32_t gIsDoorOpen;
volatile uint32_t gCurrentEventFlags;
volatile uint32_t gCurrentSystemConfig;
volatile uint32_t gIsSaveEventLog;
TX_SEMAPHORE g_system_monitor_semaphore;
volatile uint32_t gSystemMonitorSemaphoreReady;

void AppPowerOnStatusSet(uint32_t bits) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    // Only ORs bits in; nothing here ever clears a start-up bit.
    gPowerOnStatus = gPowerOnStatus | bits;
    tx_interrupt_control(posture);
}

void AppSystemErrorSet(uint32_t bits) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gMainSystemErrors = gMainSystemErrors | bits;
    tx_interrupt_control(posture);
}

void AppSystemErrorClear(uint32_t bits) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    // Clears just the given bits, for example errors 6 with bits 4 (SYS_ERR_BIT_SD_CARD_SYSTEM)
    // leaves 2.
    gMainSystemErrors = gMainSystemErrors & ~bits;
    tx_interrupt_control(posture);
}

bool IsPowerOnComplete(void) {
    // This is an exact compare, not a mask test. 0xC00000FF is true, 0x400000FF (power-on record
    // not saved) is false, and so is any extra bit set beyond POWER_ON_ALL_OK.
    return gPowerOnStatus == POWER_ON_ALL_OK;
}
