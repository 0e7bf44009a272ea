// Door sensing: the Door Switch Thread decides whether the chamber door is open, from the door
// sensor unit's frames on serial channel 9 (magnetic sensors, the default) or from the door
// contact on P406 (switch sensor, hardware version 1 only), and publishes gIsDoorOpen
// (core/AppVariables.h) for the control loop and the alarms.
//
// Door sensor frame, 19200 baud 8N1, 7 bytes: 0x7D, sensor 1 low, high, sensor 2 low, high,
// checksum (0x0D + the four reading bytes) mod 256, 0x7E. A frame begins only with 0x7D while the
// receiver waits for a start; the next six bytes are taken whatever their values.
//
// The same line carries the one-pulse-per-second reference of the clock calibration and the
// clock-accuracy test: those pulses arrive as line errors, which the receive callback hands to
// the clock (RtcReferencePulse) while one of them runs, and otherwise take as a line fault that
// drops a partial frame.
//
// A magnetic sensor that sends no good frame for DOOR_SENSOR_FAULT_TICKS is a door-sensor fault:
// the door no longer counts as open (so the temperature alarm and the integral are not held on a
// stale reading) and gIsDoorSensorFault is 1 until a good frame comes again.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "r_ioport_api.h"
#include "r_uart_api.h"

#define DOOR_FRAME_BYTES 7u
#define DOOR_FRAME_START 0x7Du
#define DOOR_FRAME_END 0x7Eu
#define DOOR_FRAME_CHECKSUM_SEED 0x0Du
// Door contact of the switch sensor (hardware version 1): low while the door is open.
#define DOOR_CONTACT_PIN IOPORT_PORT_04_PIN_06
// Three seconds of silence or bad frames make a door-sensor fault; a healthy sensor sends a frame
// every few tens of milliseconds.
#define DOOR_SENSOR_FAULT_TICKS 300u

// Receiver states (mDoorRecvState) and thread states (mDoorSwitchState).
typedef enum E_DoorRecvProtocolStates {
    DOOR_RECV_PROTOCOL_GET_START_CHARACTER = 0,
    DOOR_RECV_PROTOCOL_GET_REST_OF_MESSAGE = 1,
} E_DoorRecvProtocolStates;

typedef enum E_DoorSwitchStates {
    DOOR_SWITCH_POWER_ON = 0,
    DOOR_SWITCH_WAIT_FOR_MESSAGE = 1,
} E_DoorSwitchStates;

// ----- published by the Door Switch Thread -----
// 1 while the magnetic sensor has sent no good frame for DOOR_SENSOR_FAULT_TICKS.
extern volatile uint32_t gIsDoorSensorFault;
// Door decisions of this pass: each magnetic sensor and the contact (0 or 1).
extern volatile uint32_t mIsDoorOpen_1;
extern volatile uint32_t mIsDoorOpen_2;
extern volatile uint32_t mIsDoorOpenContact;
// Frame time-outs and bad frames; status of the last reopen of the UART.
extern volatile uint32_t mDoorComErrCount;
extern uint32_t mDoorSspErr;
extern volatile uint8_t mDoorSwitchState;
// The readings of the last good frame (shown by the door calibration screens); written and read
// as a pair through the two functions below.
extern volatile uint32_t gDoorSwitchAdCts_1;
extern volatile uint32_t gDoorSwitchAdCts_2;
void DoorSensorReadingsGet(uint32_t* sensor_1, uint32_t* sensor_2);

// ----- the receiver (UART interrupt) and its hand-over to the thread -----
extern volatile uint8_t mDoorRecvState;
extern volatile uint32_t mRxCount;
extern volatile uint8_t mDoorMsg[DOOR_FRAME_BYTES];
// Frames completed by the receiver and frames lost because the thread had not taken the last one.
extern volatile uint32_t mDoorFramesReceived;
extern volatile uint32_t mDoorFramesOverwritten;

void SciUartCallback_9(uart_callback_args_t* p_args);
// Receiver back to waiting for a start, link time-out cleared.
void softResetSer_9(void);
// Closes and reopens the UART (status in mDoorSspErr), then the soft reset.
void hardResetSer_9(void);
// Takes the frame the receiver completed last, if it was not taken yet.
bool doorRecvTakeFrame(uint8_t frame[DOOR_FRAME_BYTES]);
// After a link time-out: the receiver waits for a start again, unless a character has come since
// the time-out fired (a new frame has begun).
void doorRecvTimeoutReset(void);

// ----- frames and the decision -----
// True for a good frame: start and end bytes and the checksum; then the two readings.
bool doorFrameDecode(const uint8_t frame[DOOR_FRAME_BYTES], uint32_t* sensor_1, uint32_t* sensor_2);
// Open against the calibrated counts: above the ajar threshold when it lies above the closed
// counts, else below it.
bool doorIsOpenByCounts(uint32_t reading, uint32_t closed_counts, uint32_t ajar_counts);
// A good frame: publishes the readings and the decision of each sensor.
void doorTakeGoodFrame(uint32_t sensor_1, uint32_t sensor_2);
// One pass of the thread's loop, the sleep excluded.
void doorSwitchPass(void);
