// Real-time clock registers (battery backed). In binary-counter mode the four counter bytes
// hold the seconds, least significant first.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"

typedef struct {
    tlq_reg8_t R64CNT; // 0x00
    uint8_t reserved_01;
    tlq_reg8_t BCNT0; // 0x02
    uint8_t reserved_03;
    tlq_reg8_t BCNT1; // 0x04
    uint8_t reserved_05;
    tlq_reg8_t BCNT2; // 0x06
    uint8_t reserved_07;
    tlq_reg8_t BCNT3; // 0x08
    uint8_t reserved_09[0x22 - 0x09];
    tlq_reg8_t RCR1; // 0x22 interrupt control
    uint8_t reserved_23;
    tlq_reg8_t RCR2; // 0x24 bit 0 start, bit 1 reset, bit 4 AADJE, bit 5 AADJP, bit 7 binary mode
    uint8_t reserved_25[3];
    tlq_reg8_t RCR4; // 0x28 clock source: 0 sub-clock
    uint8_t reserved_29[0x2E - 0x29];
    tlq_reg8_t RADJ; // 0x2E bits 7..6 PMADJ, bits 5..0 ADJ
    uint8_t reserved_2f;
} R_RTC_Type;

static_assert(offsetof(R_RTC_Type, BCNT3) == 0x08, "RTC layout");
static_assert(offsetof(R_RTC_Type, RCR1) == 0x22, "RTC layout");
static_assert(offsetof(R_RTC_Type, RCR2) == 0x24, "RTC layout");
static_assert(offsetof(R_RTC_Type, RCR4) == 0x28, "RTC layout");
static_assert(offsetof(R_RTC_Type, RADJ) == 0x2E, "RTC layout");

#define R_RTC_RCR2_START 0x01u
#define R_RTC_RCR2_RESET 0x02u
#define R_RTC_RCR2_AADJE 0x10u
#define R_RTC_RCR2_AADJP 0x20u
#define R_RTC_RCR2_CNTMD 0x80u
#define R_RTC_RADJ_PMADJ_Pos 6u
#define R_RTC_RADJ_ADJ_Msk 0x3Fu

#if defined(TLQ_TARGET)
#define R_RTC ((R_RTC_Type*)0x40044000u)
#else
extern R_RTC_Type g_R_RTC_host;
#define R_RTC (&g_R_RTC_host)
#endif
