// The NV RAM: the current time kept every second in one of two 1024-byte blocks of the SPI NV RAM
// (alternating), so that after a power cut the firmware knows when the unit was last alive; with
// it the code-entry lockout's record (supervision/NvRamAccessLockout.h), which the lockout's keeper
// (ui/access/AccessLockoutKeeper.h) gives and takes, so that a power cycle does not end it.
//
// Block on the device: Seconds2017, the lockout record (6 words), 248 spare words (carried
// unchanged), CRC. The transfer buffer S_NvRam puts the serial instruction (command byte, then the
// 24-bit address, most significant byte first) in front. CRC: the CRC unit's CRC-32 with seed 59
// over the 1020 bytes after the instruction word. The lockout record lies in what were the first
// six spare words: an NV RAM written before it holds zeros there.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "r_spi_api.h"
#include "tx_api.h"
#include "supervision/NvRamAccessLockout.h"

#define NV_RAM_SPARE_WORDS 248u
#define NV_RAM_CRC_SEED 59u
#define NV_RAM_CRC_WORDS 255u // Seconds2017, the lockout record and the spares
static_assert(NV_RAM_CRC_WORDS == 1u + sizeof(S_NvRamAccessLockout) / 4u + NV_RAM_SPARE_WORDS, "CRC span");
#define NV_RAM_READ_BLOCK_0 0x00000003u
#define NV_RAM_READ_BLOCK_1 0x00100003u
#define NV_RAM_WRITE_BLOCK_0 0x00000002u
#define NV_RAM_WRITE_BLOCK_1 0x00100002u
// Ticks a block read may take (the transfer takes about 9).
#define NV_RAM_READ_TIMEOUT_TICKS 100u
// Chip select of the NV RAM, active low.
#define NV_RAM_CHIP_SELECT_PIN IOPORT_PORT_04_PIN_03

typedef struct S_NvRam {
    uint32_t Instruction; // byte 0 command (0x02 write, 0x03 read), bytes 1..3 the address
    uint32_t Seconds2017; // when the block was written
    S_NvRamAccessLockout AccessLockout;
    uint32_t Spares[NV_RAM_SPARE_WORDS];
    uint32_t Crc; // over Seconds2017, the lockout record and the spares
} S_NvRam;

static_assert(sizeof(S_NvRam) == 1028, "NV RAM transfer buffer");
static_assert(offsetof(S_NvRam, Seconds2017) == 4, "NV RAM block layout");
static_assert(offsetof(S_NvRam, AccessLockout) == 8, "NV RAM block layout");
static_assert(offsetof(S_NvRam, Spares) == 32, "NV RAM block layout");
static_assert(offsetof(S_NvRam, Crc) == 1024, "NV RAM block layout");

typedef enum E_NvRamUseStates {
    NV_RAM_NORMAL_USE = 0,
    NV_RECORDING_WAIT_FOR_END = 1,
    NV_RAM_SAVING_PID = 2,
} E_NvRamUseStates;

extern S_NvRam gNvRam;           // the block being written
extern S_NvRam gNvRamSaveBuffer; // the block being read
extern volatile uint32_t gPowerOffSeconds2017;
extern volatile uint32_t gIsNvRamValid;
extern volatile uint32_t gIsNvRamTransferComplete;
extern volatile uint8_t mNvRamTransferSucceeded;
extern uint32_t mNvRamErr;
extern uint32_t mNvRamCalculatedCrc;
extern uint32_t mCurrentNvPage;
// Seconds whose write found the previous one still running (left out, or the stalled transfer
// recovered first).
extern uint32_t mNvRamWriteOverruns;
extern volatile uint32_t gNvRamUseState; // E_NvRamUseStates: blocks are written in NORMAL_USE only
extern TX_SEMAPHORE mNvRamTransferSemaphore;

// Creates the transfer semaphore and opens the SPI driver (a failure is recorded in mNvRamErr).
void nvRamStart(void);
void NvRamSpiCallBack(spi_callback_args_t* p_args);
// Clears the completion flags and takes the transfer semaphore until it is empty.
void prepareNvRamTransfer(void);
// Chip select high, the SPI driver closed and reopened; mNvRamErr = the reopen's status, or
// `cause` when the reopen succeeded. Returns the reopen's status.
uint32_t recoverNvRamSpi(uint32_t cause);
// Reads one block into gNvRamSaveBuffer: true when the transfer ended and its CRC holds.
bool readNvRamBlock(uint32_t instruction);
// Power-on read of the last-alive time: block 0, else block 1; sets gPowerOffSeconds2017 and
// POWER_ON_NVRAM_OK. Both blocks are read, and the code-entry lockout is restored from the one
// written last (of those whose CRC holds).
void PowerOnGetNvRam(void);
// What the power-on read found of the lockout (E_AccessLockoutReading).
extern volatile uint32_t gNvRamAccessLockoutReading;
// The once-a-second write of the current time into the next block, without waiting for its end.
void writeNvRamBlock(void);
// CRC of a block as it is stored.
uint32_t nvRamBlockCrc(const S_NvRam* block);
