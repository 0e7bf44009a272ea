// The USB mass-storage class ("ux_host_class_storage"): one drive instance and its one media
// slot, the Bulk-Only transport with its diagnostic record and session quarantine, the SCSI block
// commands, and the block driver a FAT media is opened over.
//
// Life of a drive: the stack activates the class for an interface of class 8, subclass 6,
// protocol 0x50 and reports the insertion; the class then mounts the medium on the stack's thread
// (TEST UNIT READY until ready, READ CAPACITY, then the FAT media of the slot is opened over the
// class's block driver, with the instance as the media's driver information). On removal the
// instance stops answering at once (every command fails), the removal is reported, and the media
// is closed (abandoned when the close cannot write back, as after a pull during a write). The
// slot's FAT media record and the instance's command semaphore live from the first drive on: a new
// drive resets the slot's and the instance's other fields only.
//
// A block read or write succeeds only when the transport completed, the drive's status wrapper
// reports success and the whole length was moved: a failed command (status 1, after REQUEST
// SENSE), a phase error (status 2, after reset recovery) or a short transfer fails it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fx_api.h"
#include "tx_api.h"

struct UX_DEVICE_STRUCT;
struct UX_ENDPOINT_STRUCT;

#define UX_HOST_CLASS_STORAGE_MAX_MEDIA 1u
#define UX_HOST_CLASS_STORAGE_CBW_LENGTH 31u
#define UX_HOST_CLASS_STORAGE_CSW_LENGTH 13u
#define UX_HOST_CLASS_STORAGE_CBW_SIGNATURE 0x43425355u // "USBC"
#define UX_HOST_CLASS_STORAGE_CSW_SIGNATURE 0x53425355u // "USBS"
#define UX_HOST_CLASS_STORAGE_DATA_IN 0x80u
#define UX_HOST_CLASS_STORAGE_DATA_OUT 0x00u
// Each phase of the transport waits at most this long for a transfer, in ticks.
#define UX_HOST_CLASS_STORAGE_TRANSFER_TIMEOUT 1000u
// The data phase moves at most this much per transfer.
#define UX_HOST_CLASS_STORAGE_MAX_TRANSFER_SIZE 1024u
#define UX_HOST_CLASS_STORAGE_SECTOR_SIZE 512u
// Memory of the slot's FAT media: its sector cache (16 sectors).
#define UX_HOST_CLASS_STORAGE_MEDIA_MEMORY 8192u

// Status values of the class above the transport.
#define UX_HOST_CLASS_STORAGE_SENSE_ERROR ((UINT)0x60)    // status 1: the command failed
#define UX_HOST_CLASS_STORAGE_PHASE_ERROR ((UINT)0x61)    // status 2: phase error
#define UX_HOST_CLASS_STORAGE_SHORT_TRANSFER ((UINT)0x62) // fewer bytes than asked were moved
#define UX_HOST_CLASS_STORAGE_MEDIA_NOT_READY ((UINT)0x63)
#define UX_HOST_CLASS_INSTANCE_NOT_LIVE ((UINT)0x64)

// Instance states.
#define UX_HOST_CLASS_INSTANCE_FREE 0u
#define UX_HOST_CLASS_INSTANCE_LIVE 1u
#define UX_HOST_CLASS_INSTANCE_SHUTDOWN 2u

// Media slot states.
#define UX_HOST_CLASS_STORAGE_MEDIA_FREE 0u
#define UX_HOST_CLASS_STORAGE_MEDIA_UNMOUNTED 1u // waiting for the unit to be ready
#define UX_HOST_CLASS_STORAGE_MEDIA_MOUNTED 2u

// SCSI operation codes.
#define UX_HOST_CLASS_STORAGE_SCSI_TEST_READY 0x00u
#define UX_HOST_CLASS_STORAGE_SCSI_REQUEST_SENSE 0x03u
#define UX_HOST_CLASS_STORAGE_SCSI_INQUIRY 0x12u
#define UX_HOST_CLASS_STORAGE_SCSI_START_STOP 0x1Bu
#define UX_HOST_CLASS_STORAGE_SCSI_READ_CAPACITY 0x25u
#define UX_HOST_CLASS_STORAGE_SCSI_READ10 0x28u
#define UX_HOST_CLASS_STORAGE_SCSI_WRITE10 0x2Au

// One mass-storage drive.
typedef struct UX_HOST_CLASS_STORAGE_STRUCT {
    ULONG ux_host_class_storage_state; // UX_HOST_CLASS_INSTANCE_
    struct UX_DEVICE_STRUCT* ux_host_class_storage_device;
    struct UX_ENDPOINT_STRUCT* ux_host_class_storage_bulk_in_endpoint;
    struct UX_ENDPOINT_STRUCT* ux_host_class_storage_bulk_out_endpoint;
    ULONG ux_host_class_storage_interface_number;
    UCHAR ux_host_class_storage_cbw[32]; // command block wrapper (31 bytes used)
    UCHAR ux_host_class_storage_csw[16]; // command status wrapper (13 bytes used)
    ULONG ux_host_class_storage_cbw_tag;
    ULONG ux_host_class_storage_data_phase_length; // bytes the drive said it moved
    ULONG ux_host_class_storage_sense_code;        // key << 16 | ASC << 8 | ASCQ of the last failure
    ULONG ux_host_class_storage_sector_size;
    ULONG ux_host_class_storage_last_sector_number;
    ULONG ux_host_class_storage_max_lun;
    TX_SEMAPHORE ux_host_class_storage_semaphore; // one command at a time
} UX_HOST_CLASS_STORAGE;

// A media slot of the mass-storage class: its FAT media record comes first, so the slot is also
// the FAT media of the drive it serves.
typedef struct UX_HOST_CLASS_STORAGE_MEDIA_STRUCT {
    FX_MEDIA ux_host_class_storage_media;
    UX_HOST_CLASS_STORAGE* ux_host_class_storage_media_storage;
    ULONG ux_host_class_storage_media_status; // UX_HOST_CLASS_STORAGE_MEDIA_
    ULONG ux_host_class_storage_media_mount_attempts;
    UINT ux_host_class_storage_media_open_status; // of the last FAT media open
    ULONG ux_host_class_storage_media_retry_tick; // no new mount attempt before this tick
    UCHAR ux_host_class_storage_media_memory[UX_HOST_CLASS_STORAGE_MEDIA_MEMORY];
} UX_HOST_CLASS_STORAGE_MEDIA;

// ----- Bulk-Only transport diagnostic record (for a debugger) -----
#define UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_MAGIC 0x424F5444u
#define UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_VERSION 2u

// Failure phases of the transport.
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_START 1u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_TIMEOUT 2u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CBW_COMPLETION 3u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_DATA_START 4u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_DATA_TIMEOUT 5u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_START 6u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_TIMEOUT 7u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_INVALID 8u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_CSW_COMPLETION 9u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_STATUS_MEMORY 10u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_GET_STATUS 11u
#define UX_HOST_CLASS_STORAGE_BOT_PHASE_ENDPOINT_RESET 12u

typedef struct UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_STRUCT {
    uint32_t ux_host_class_storage_bot_diagnostic_magic;
    uint32_t ux_host_class_storage_bot_diagnostic_version;
    uint32_t ux_host_class_storage_bot_diagnostic_transaction_count;
    uint32_t ux_host_class_storage_bot_diagnostic_failure_count;
    uint32_t ux_host_class_storage_bot_diagnostic_phase;
    uint32_t ux_host_class_storage_bot_diagnostic_status;
    uint32_t ux_host_class_storage_bot_diagnostic_completion_code;
    uint32_t ux_host_class_storage_bot_diagnostic_requested_length;
    uint32_t ux_host_class_storage_bot_diagnostic_actual_length;
    uint32_t ux_host_class_storage_bot_diagnostic_cbw_data_length;
    uint32_t ux_host_class_storage_bot_diagnostic_cbw_tag;
    uint32_t ux_host_class_storage_bot_diagnostic_cbw_command;
    uint32_t ux_host_class_storage_bot_diagnostic_cbw_flags;
    uint32_t ux_host_class_storage_bot_diagnostic_csw_signature;
    uint32_t ux_host_class_storage_bot_diagnostic_csw_tag;
    uint32_t ux_host_class_storage_bot_diagnostic_csw_residue;
    uint32_t ux_host_class_storage_bot_diagnostic_csw_status;
    uint32_t ux_host_class_storage_bot_diagnostic_data_remaining;
    uint32_t ux_host_class_storage_bot_diagnostic_retry;
    uint32_t ux_host_class_storage_bot_session_quarantined;
    uint32_t ux_host_class_storage_bot_session_storage; // address of the session's instance
    uint32_t ux_host_class_storage_bot_session_reattach_armed;
    uint32_t ux_host_class_storage_bot_session_quarantine_count;
    uint32_t ux_host_class_storage_bot_session_blocked_cbw_count;
} UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC;

static_assert(sizeof(UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC) == 24 * 4, "one word per field");
static_assert(offsetof(UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC, ux_host_class_storage_bot_session_quarantined) ==
                  19 * 4,
              "session words follow the failure record");

#ifdef __cplusplus
extern "C" {
#endif

extern UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC g_ux_host_class_storage_bot_diagnostic;

// The Bulk-Only transport of the command block in the instance's CBW: command, data (to or from
// `data_pointer`) and status phases. Returns 0 when a valid status wrapper arrived (its status and
// residue are then in the CSW and the data phase length), else the failure's status; a
// quarantined session returns UX_TRANSFER_TIMEOUT at once.
UINT _ux_host_class_storage_transport_bo(UX_HOST_CLASS_STORAGE* storage, UCHAR* data_pointer);
// Writes one failure record (phase and status, the transfer request involved or NULL, the CBW
// and CSW of the instance) and counts it.
VOID ux_host_class_storage_bot_diagnostic_record(UX_HOST_CLASS_STORAGE* storage, VOID* transfer_request,
                                                 UINT phase, UINT status, ULONG data_remaining, ULONG retry);

// Session quarantine: a drive whose status phase timed out is refused every further command until
// it was detached and is activated again.
UX_HOST_CLASS_STORAGE* _ux_host_class_storage_bot_session_activate(UX_HOST_CLASS_STORAGE* storage);
VOID _ux_host_class_storage_bot_session_detach(UX_HOST_CLASS_STORAGE* storage);
UINT _ux_host_class_storage_bot_session_is_quarantined(UX_HOST_CLASS_STORAGE* storage);
UINT ux_host_class_storage_bot_session_quarantine(UX_HOST_CLASS_STORAGE* storage);

// Mass-storage reset recovery: Bulk-Only reset, then the halt of both bulk endpoints cleared.
UINT ux_host_class_storage_device_reset(UX_HOST_CLASS_STORAGE* storage);

// SCSI commands (each one command block through the transport, serialised per instance).
UINT ux_host_class_storage_unit_ready_test(UX_HOST_CLASS_STORAGE* storage);
UINT ux_host_class_storage_request_sense(UX_HOST_CLASS_STORAGE* storage);
UINT ux_host_class_storage_device_inquiry(UX_HOST_CLASS_STORAGE* storage, UCHAR* response, ULONG length);
UINT ux_host_class_storage_media_capacity_get(UX_HOST_CLASS_STORAGE* storage);
UINT ux_host_class_storage_media_read(UX_HOST_CLASS_STORAGE* storage, ULONG sector, ULONG count,
                                      UCHAR* buffer);
UINT ux_host_class_storage_media_write(UX_HOST_CLASS_STORAGE* storage, ULONG sector, ULONG count,
                                       const UCHAR* buffer);
// START STOP UNIT: `start` 0 stops the unit.
UINT ux_host_class_storage_start_stop(UX_HOST_CLASS_STORAGE* storage, ULONG start);

// The block driver of the FAT media of a slot (driver information: the instance).
VOID _ux_host_class_storage_driver_entry(FX_MEDIA* media);

#ifdef __cplusplus
}
#endif
