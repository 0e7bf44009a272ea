// Definitions shared by every part of the application: start-up progress bits, system error
// bits, fatal error codes, board variants, the pins the application drives and the SD card
// states.
#pragma once

#include <stdint.h>

#include "r_ioport_api.h"

// Start-up progress bits of gPowerOnStatus.
#define POWER_ON_START 0x00000000u
#define POWER_ON_TEMPERATURE_OK 0x00000001u
#define POWER_ON_DOOR_OK 0x00000002u
#define POWER_ON_CONTROL_OK 0x00000004u
#define POWER_ON_MONITOR_OK 0x00000008u
#define POWER_ON_USB_OK 0x00000010u
#define POWER_ON_SD_CARD_OK 0x00000020u
#define POWER_ON_EEPROM_OK 0x00000040u
#define POWER_ON_NVRAM_OK 0x00000080u
#define POWER_ON_POWER_OFF_LOG_SAVED 0x40000000u
#define POWER_ON_POWER_ON_LOG_SAVED 0x80000000u
// All eight start-up bits: the power-off record may be written.
#define POWER_ON_SAVE_POWER_OFF_MASK 0x000000FFu
#define POWER_ON_SAVE_POWER_ON_MASK 0x400000FFu
#define POWER_ON_ALL_OK 0xC00000FFu

// System error bits of gMainSystemErrors.
typedef enum E_SYSTEM_WIDE_ERROR_BITS {
    SYS_ERR_BIT_USB_SYSTEM = 1,
    SYS_ERR_BIT_INITIALIZE_SYSTEM = 2,
    SYS_ERR_BIT_SD_CARD_SYSTEM = 4,
} E_SYSTEM_WIDE_ERROR_BITS;

typedef enum E_FatalErrors {
    FATAL_ERROR_NO_ERROR = 0,
    FATAL_ERROR_GUIX_INIT = 1,
    FATAL_ERROR_SDRAM_INIT = 2, // the SDRAM controller never finished a step of its start
    FATAL_ERROR_QSPI_BUSY = 3,  // the QSPI controller never finished a command
} E_FatalErrors;

// System time set at start-up until the real-time clock is read: the firmware's build time in
// seconds since 2017-01-01 00:00 UTC (2026-07-23 12:16:33 UTC).
#define FIRMWARE_BUILD_TIME_SECONDS2017 301580193u

// Watchdog control setting: time-out of 16384 cycles of the peripheral clock divided by 8192,
// refresh allowed during the whole period.
#define WATCHDOG_CONTROL_SETTING 0x3383u

// Board variants read from the hardware-version straps.
#define BOARD_HWVER_0 0u
#define BOARD_HWVER_1 1u

// Pins.
#define MAIN_HEATER IOPORT_PORT_04_PIN_15 // heater pin of older boards, not driven
#define TLQ_HEATER_PIN IOPORT_PORT_02_PIN_03
#define TLQ_HEATER_ON IOPORT_LEVEL_HIGH
#define TLQ_HEATER_OFF IOPORT_LEVEL_LOW
#define TLQ_ALARM_OUT IOPORT_PORT_07_PIN_03
#define BOARD_HWVER_PIN_0 IOPORT_PORT_00_PIN_08
#define BOARD_HWVER_PIN_1 IOPORT_PORT_00_PIN_09
#define BOARD_HWVER_PIN_2 IOPORT_PORT_00_PIN_10

// Pins of the chamber-temperature front end and the 4-20 mA output (port-pin serial bus on boards
// other than version 1; the data-ready and start pins on all).
#define TEMP_CONVERTER_SELECT_PIN IOPORT_PORT_04_PIN_04 // active low
#define TEMP_CONVERTER_READY_PIN IOPORT_PORT_04_PIN_05  // low = conversion complete
#define TEMP_SERIAL_IN_PIN IOPORT_PORT_04_PIN_06
#define TEMP_CONVERTER_START_PIN IOPORT_PORT_05_PIN_11
#define CURRENT_LOOP_SELECT_PIN IOPORT_PORT_05_PIN_12 // active low
#define TEMP_SERIAL_OUT_PIN IOPORT_PORT_07_PIN_00
#define TEMP_SERIAL_CLOCK_PIN IOPORT_PORT_07_PIN_02

// Values of gCalibratingCurrentLoopKey that make the 4-20 mA output follow the edited counts while
// a loop end point is calibrated (bytes "C4MA" and "20MA" in memory).
#define CURRENT_LOOP_CAL_4MA_REQUEST 0x414D3443u
#define CURRENT_LOOP_CAL_20MA_REQUEST 0x414D3032u

// Reasons of an invalid chamber temperature (gMainTempFaults).
#define MAIN_TEMP_FAULT_NO_READING 0x01u   // no reading yet, or none for MAIN_TEMP_STALE_TICKS
#define MAIN_TEMP_FAULT_CONVERTER 0x02u    // the converter reported a fault
#define MAIN_TEMP_FAULT_BUS 0x04u          // repeated bus errors
#define MAIN_TEMP_FAULT_RANGE 0x08u        // a reading no probe or sensor gives (shorted, open)
#define MAIN_TEMP_FAULT_NO_CONVERTER 0x10u // the converter does not answer its reset

// SD card state (gSdCardState).
typedef enum E_SdCardState {
    SD_CARD_STATE_UNINITIALIZED = 0,
    SD_CARD_STATE_OPENING = 1,
    SD_CARD_STATE_READY = 2,
    SD_CARD_STATE_UNAVAILABLE = 3,
    SD_CARD_STATE_IO_ERROR = 4,
    SD_CARD_STATE_FORMATTING = 5,
    SD_CARD_STATE_RAW_JRW = 6,
} E_SdCardState;
