// The microcontroller's USB host controllers: the register block (high-speed controller at
// 0x40060000, full-speed at 0x40090000), the controller driver's record with its pipes, and the
// transfer-abort diagnostic record.
//
// DVSTCTR0 bit 9 switches the port's VBUS; the driver switches it on when it starts, and the
// firmware may switch it off and on again (the drive then leaves and comes back).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tlq_register.h"
#include "tx_api.h"

struct UX_HCD_STRUCT;
struct UX_TRANSFER_STRUCT;

typedef struct {
    tlq_reg16_t SYSCFG; // 0x00
    tlq_reg16_t BUSWAIT;
    tlq_reg16_t SYSSTS0; // 0x04: bits 1..0 line state
    tlq_reg16_t PLLSTA;
    tlq_reg16_t DVSTCTR0; // 0x08: bit 9 VBUS enable, bits 2..0 reset handshake (speed)
    uint8_t reserved_0a[0x30 - 0x0A];
    tlq_reg16_t INTENB0; // 0x30
    tlq_reg16_t INTENB1; // 0x32
    uint8_t reserved_34[2];
    tlq_reg16_t BRDYENB; // 0x36
    tlq_reg16_t NRDYENB; // 0x38
    tlq_reg16_t BEMPENB; // 0x3A
    uint8_t reserved_3c[4];
    tlq_reg16_t INTSTS0; // 0x40
    tlq_reg16_t INTSTS1; // 0x42: bit 11 attach, bit 12 detach
    uint8_t reserved_44[2];
    tlq_reg16_t BRDYSTS; // 0x46
    tlq_reg16_t NRDYSTS; // 0x48
    tlq_reg16_t BEMPSTS; // 0x4A
    uint8_t reserved_4c[0x70 - 0x4C];
    tlq_reg16_t PIPECTR[9]; // 0x70: PIPE1CTR .. PIPE9CTR
} R_USB_Type;

static_assert(offsetof(R_USB_Type, DVSTCTR0) == 0x08, "USB layout");
static_assert(offsetof(R_USB_Type, INTSTS1) == 0x42, "USB layout");
static_assert(offsetof(R_USB_Type, BEMPSTS) == 0x4A, "USB layout");
static_assert(offsetof(R_USB_Type, PIPECTR) == 0x70, "USB layout");

#define R_USB_DVSTCTR0_VBUSEN 0x0200u
#define R_USB_INTSTS1_ATTCH 0x0800u
#define R_USB_INTSTS1_DTCH 0x1000u
#define R_USBHS_ADDRESS 0x40060000u
#define R_USBFS_ADDRESS 0x40090000u

#if defined(TLQ_TARGET)
#define R_USBHS ((R_USB_Type*)R_USBHS_ADDRESS)
#define R_USBFS ((R_USB_Type*)R_USBFS_ADDRESS)
#else
extern R_USB_Type g_R_USBHS_host;
extern R_USB_Type g_R_USBFS_host;
#define R_USBHS (&g_R_USBHS_host)
#define R_USBFS (&g_R_USBFS_host)
#endif

#define UX_HCD_SYNERGY_MAX_PIPES 10u

// The controller driver's descriptor of a pipe (an endpoint's "ED").
typedef struct UX_HCD_SYNERGY_ED_STRUCT {
    ULONG ux_synergy_pipe_index; // 0 for the default pipe, 1..9 for the others
    ULONG ux_synergy_ed_status;
    struct UX_TRANSFER_STRUCT* ux_synergy_ed_transfer_request; // the transfer in progress
} UX_HCD_SYNERGY_ED;

// The controller driver's record (the controller hardware of its UX_HCD).
typedef struct UX_HCD_SYNERGY_STRUCT {
    struct UX_HCD_STRUCT* ux_hcd_synergy_hcd;
    R_USB_Type* ux_hcd_synergy_base;
    ULONG ux_hcd_synergy_device_attached; // the port has a device
    ULONG ux_hcd_synergy_port_status;
    // Pending-interrupt word of each pipe (bit 0 ready, bit 1 not ready, bit 2 empty).
    ULONG ux_hcd_synergy_ed_irq[UX_HCD_SYNERGY_MAX_PIPES];
    UX_HCD_SYNERGY_ED ux_hcd_synergy_ed_list[UX_HCD_SYNERGY_MAX_PIPES];
} UX_HCD_SYNERGY;

// ----- transfer-abort diagnostic record (for a debugger) -----
#define UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_MAGIC 0x48434144u
#define UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_VERSION 1u

typedef struct UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_STRUCT {
    uint32_t ux_hcd_synergy_abort_diagnostic_magic;
    uint32_t ux_hcd_synergy_abort_diagnostic_version;
    uint32_t ux_hcd_synergy_abort_diagnostic_count;
    uint32_t ux_hcd_synergy_abort_diagnostic_transfer_status;
    uint32_t ux_hcd_synergy_abort_diagnostic_completion_code;
    uint32_t ux_hcd_synergy_abort_diagnostic_requested_length;
    uint32_t ux_hcd_synergy_abort_diagnostic_actual_length;
    uint32_t ux_hcd_synergy_abort_diagnostic_semaphore_count;
    uint32_t ux_hcd_synergy_abort_diagnostic_endpoint_address;
    uint32_t ux_hcd_synergy_abort_diagnostic_pipe_index;
    uint32_t ux_hcd_synergy_abort_diagnostic_ed_status;
    uint32_t ux_hcd_synergy_abort_diagnostic_ed_irq;
    uint32_t ux_hcd_synergy_abort_diagnostic_pipe_control;
    uint32_t ux_hcd_synergy_abort_diagnostic_intenb0;
    uint32_t ux_hcd_synergy_abort_diagnostic_intenb1;
    uint32_t ux_hcd_synergy_abort_diagnostic_intsts0;
    uint32_t ux_hcd_synergy_abort_diagnostic_intsts1;
    uint32_t ux_hcd_synergy_abort_diagnostic_brdyenb;
    uint32_t ux_hcd_synergy_abort_diagnostic_nrdyenb;
    uint32_t ux_hcd_synergy_abort_diagnostic_bempenb;
    uint32_t ux_hcd_synergy_abort_diagnostic_brdysts;
    uint32_t ux_hcd_synergy_abort_diagnostic_nrdysts;
    uint32_t ux_hcd_synergy_abort_diagnostic_bempsts;
} UX_HCD_SYNERGY_ABORT_DIAGNOSTIC;

static_assert(sizeof(UX_HCD_SYNERGY_ABORT_DIAGNOSTIC) == 23 * 4, "one word per field");

#ifdef __cplusplus
extern "C" {
#endif

extern UX_HCD_SYNERGY_ABORT_DIAGNOSTIC g_ux_hcd_synergy_abort_diagnostic;

// Aborts the transfer in progress on the request's endpoint: fills the abort record first, then
// stops the pipe; UX_ENDPOINT_HANDLE_UNKNOWN when the endpoint has no pipe.
UINT ux_hcd_synergy_transfer_abort(UX_HCD_SYNERGY* hcd_synergy, struct UX_TRANSFER_STRUCT* transfer_request);

#ifdef __cplusplus
}
#endif
