// Flash controller (FACI) registers of the code and data flash, and its command area. The
// firmware's own code-flash routines drive them directly (the data flash goes through the flash
// driver).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    uint8_t reserved0[0x10];
    tlq_reg8_t FASTAT; // 0x10: access status (CMDLK)
    uint8_t reserved1[0x0B];
    tlq_reg16_t FPESTAT; // 0x1C: reason of the last program or erase error
    uint8_t reserved2[0x12];
    tlq_reg32_t FSADDR; // 0x30: start address of the next command
    uint8_t reserved3[0x4C];
    tlq_reg32_t FSTATR;  // 0x80: status (FRDY, errors, DBFULL)
    tlq_reg16_t FENTRYR; // 0x84: program/erase mode entry (key 0xAA in the upper byte)
    uint8_t reserved4[0x5A];
    tlq_reg16_t FCPSR; // 0xE0: erase suspend mode
} R_FACI_Type;

static_assert(offsetof(R_FACI_Type, FASTAT) == 0x10 && offsetof(R_FACI_Type, FPESTAT) == 0x1C &&
                  offsetof(R_FACI_Type, FSADDR) == 0x30 && offsetof(R_FACI_Type, FSTATR) == 0x80 &&
                  offsetof(R_FACI_Type, FENTRYR) == 0x84 && offsetof(R_FACI_Type, FCPSR) == 0xE0,
              "flash controller register layout");

// FASTAT
#define FACI_FASTAT_CMDLK 0x10u
// FSTATR
#define FACI_FSTATR_FRDY 0x8000u
#define FACI_FSTATR_ILGLERR 0x4000u
#define FACI_FSTATR_ERSERR 0x2000u
#define FACI_FSTATR_PRGERR 0x1000u
#define FACI_FSTATR_DBFULL 0x0400u
// FENTRYR
#define FACI_FENTRYR_KEY 0xAA00u
#define FACI_FENTRYR_CODE_FLASH 0x0001u
#define FACI_FENTRYR_DATA_FLASH 0x0080u
// FPESTAT: why the last program or erase failed
#define FACI_FPESTAT_PROGRAM_LOCKED 0x0002u // programming a block protected by its lock bit
#define FACI_FPESTAT_PROGRAM_FAILED 0x0003u // programming failed for another reason
#define FACI_FPESTAT_ERASE_LOCKED 0x0012u   // erasing a block protected by its lock bit
#define FACI_FPESTAT_ERASE_FAILED 0x0013u   // erasing failed for another reason
// FCPSR
#define FACI_FCPSR_ERASE_SUSPEND_SUSPEND 0x0001u

// The command area: one address that takes commands as byte writes and the data of a program
// command as halfword writes.
#define JRW_FCU_COMMAND_AREA 0x407E0000u

#if defined(TLQ_TARGET)
#define R_FACI ((R_FACI_Type*)0x407FE000u)
#define FACI_COMMAND_BYTE (*(tlq_reg8_t*)JRW_FCU_COMMAND_AREA)
#define FACI_COMMAND_HALFWORD (*(tlq_reg16_t*)JRW_FCU_COMMAND_AREA)
#else
extern R_FACI_Type g_R_FACI_host;
extern tlq_reg8_t g_faci_command_byte_host;
extern tlq_reg16_t g_faci_command_halfword_host;
#define R_FACI (&g_R_FACI_host)
#define FACI_COMMAND_BYTE (g_faci_command_byte_host)
#define FACI_COMMAND_HALFWORD (g_faci_command_halfword_host)
#endif
