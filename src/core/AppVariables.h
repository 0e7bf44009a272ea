// The application's shared state: request words, published words and records that the threads
// share as plain globals, all zero at reset unless stated. Each thread writes only the words its
// own work owns; requests are a word written last, which the serving thread clears.
#pragma once

#include <stdint.h>

#include "core/AppGlobalDefs.h"
#include "core/KorvConfig.h"
#include "tx_api.h"

// ----- configuration -----
// The live configuration, read by every thread, edited by the operator interface.
extern S_Config gRamConfig;
// The settings screens' edit copy of the live record (GUI system thread only).
extern S_Config gRamConfigCache;
// Request words of the configuration store (served by the Misc thread).
extern volatile uint32_t gIsSaveConfigToEeprom;     // 1: save gRamConfig
extern volatile uint32_t gIsRestoreFactoryDefaults; // CONFIG_RESTORE_FULL/SOFT_FACTORY_DEFAULTS

// ----- millisecond timebase -----
extern volatile uint32_t gMsTicks;     // milliseconds since start, wraps
extern volatile uint32_t gUserMsTicks; // second millisecond counter, for screen timers
// System time in seconds since 2017-01-01 00:00 UTC.
extern volatile uint32_t gSeconds2017;
// Heater on-time left in the current second, in milliseconds.
extern volatile int32_t gTlqMainHeaterOnTicks;

// ----- door-sensor link time-out -----
extern volatile uint32_t gIsDoorCommunicationsWatchdogAllowed; // 1 while the door thread waits
extern volatile uint32_t gSer_9_MsSinceLastCharTicks;          // ms since the last character
extern volatile uint32_t gSer_9_IsComTimeoutError;             // set on a time-out
// "Recv Door Msg semaphore": a door frame or a character time-out.
extern TX_SEMAPHORE g_process_Door_msg_semaphore;

// ----- start-up and system state -----
extern uint32_t gHardwareVersion;                 // board variant from the straps, 0..7
extern uint32_t HalErr;                           // status of the last platform call of the start-up hook
extern volatile uint32_t gPowerOnStatus;          // POWER_ON_ bits
extern volatile uint32_t gMainSystemErrors;       // E_SYSTEM_WIDE_ERROR_BITS
extern volatile uint32_t gIsWatchdogTimerEnabled; // 1 once the watchdog was started

// ----- SD card service state set at start-up -----
extern volatile uint32_t gIsSdCardAvailable;
extern volatile uint32_t gSdCardState; // E_SdCardState
extern volatile uint32_t gSdCardLastStatus;

// ----- chamber temperature (sensor thread) -----
// Readings in degrees Celsius of each front end, before (Raw) and after the configured offset,
// and of the active one. The published chamber temperature is gCurrentMainTemp; it counts only
// while gIsMainTempValid is 1 (0 before the first reading and whenever the sensor fails; the
// reason is in gMainTempFaults, MAIN_TEMP_FAULT_ bits). Readers take the four together with
// ChamberTemperatureGet (chamber/ChamberTemperature.h), never one by one.
extern volatile float gCurrentMainRawTemp_LM73;
extern volatile float gCurrentMainTemp_LM73;
extern volatile float gCurrentMainRawTemp_RTD;
extern volatile float gCurrentMainTemp_RTD;
extern volatile float gCurrentMainRawTemp;
extern volatile float gCurrentMainTemp;
extern volatile uint32_t gIsMainTempValid;
extern volatile uint32_t gMainTempFaults;
// Last averaged counts of each front end (diagnostics).
extern volatile uint32_t gMainAdCts_RTD;
extern volatile uint32_t gMainAdCts_LM73;
// Last counts written to the 4-20 mA output converter.
extern volatile uint16_t gDacOutCounts;
// Liveness of the sensor thread: incremented every tick, cleared by the System Monitor.
extern volatile uint32_t gIsCom485ThreadRunning;
// Set by the control thread after each control pass; the sensor thread clears it and writes the
// 4-20 mA output.
extern volatile uint32_t gIsNewComIoSecond;
// Stop request of the USB service and the sensor thread's acknowledgement.
extern volatile uint32_t gIsStopCommunications;
extern volatile uint32_t gIsCommunicationsStopped;
// Loop calibration: while gCalibratingCurrentLoopKey holds CURRENT_LOOP_CAL_4MA_REQUEST or
// CURRENT_LOOP_CAL_20MA_REQUEST, the 4-20 mA output follows the value being edited.
extern volatile uint32_t gCalibratingCurrentLoopKey;
extern volatile uint32_t gCurrentEditValueInteger;

// ----- door, events and the start-up records -----
// 1 while the chamber door is open (the door thread's decision), 0 when closed.
extern volatile uint32_t gIsDoorOpen;
// The current LOG_SYSTEM_ event bits, copied into every log record.
extern volatile uint32_t gCurrentEventFlags;
// Installed-equipment bits for the log records; nothing writes them in this product (always 0).
extern volatile uint32_t gCurrentSystemConfig;
// 1 while an event record of the System Monitor waits in the SD log queue.
extern volatile uint32_t gIsSaveEventLog;
// "SystemMonitorSemaphore": put once a second by the control timer, taken by the System Monitor.
extern TX_SEMAPHORE g_system_monitor_semaphore;
// 1 once the System Monitor has created its semaphore: the control timer, started earlier by the
// control thread, puts it only from then on.
extern volatile uint32_t gSystemMonitorSemaphoreReady;

// ----- progress of long jobs -----
// The progress word of the job the progress screen follows (one job at a time): 0 to 99 while it
// runs, 900, 901 and 902 for the failure classes, 1000 for success; its step in
// gGenericProgressStep. Written by the SD card service and the USB service.
extern volatile uint32_t gGenericProgressPercent;
extern volatile uint32_t gGenericProgressStep;

// Sets bits of gPowerOnStatus and of gMainSystemErrors without losing another thread's bits.
void AppPowerOnStatusSet(uint32_t bits);
void AppSystemErrorSet(uint32_t bits);
void AppSystemErrorClear(uint32_t bits);
// True when start-up is complete: all eight start-up bits and both start-up records, nothing else.
bool IsPowerOnComplete(void);
