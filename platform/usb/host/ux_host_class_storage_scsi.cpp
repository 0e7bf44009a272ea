// SCSI block commands of the mass-storage class, each one command block through the Bulk-Only
// transport, one at a time per drive.
//
// The transport reports a delivered status wrapper as success whatever the drive says in it; the
// commands here judge it: status 1 is a failure (the sense data are fetched with REQUEST SENSE),
// status 2 a phase error (the transport has already reset the drive), and a data phase that moved
// less than the command asked for fails the command too.
#include <cstring>

#include "ux_api.h"

namespace {

// Caps one READ(10) or WRITE(10) at 128 sectors. With 512-byte sectors that is 128 × 512 = 65536
// bytes of data phase per command, and read_write splits any longer request.
constexpr ULONG kMaxSectorsPerCommand = 128; // 64 KiB per READ(10)/WRITE(10)
// REQUEST SENSE asks for 18 bytes, enough to reach the sense key at byte 2 and the additional
// sense code and qualifier at bytes 12 and 13.
constexpr ULONG kSenseLength = 18;

// Writes little-endian, the order of the Bulk-Only wrapper fields. put_be32 writes the big-endian
// order of SCSI command blocks, so 0x00000800 becomes 00 00 08 00.
void put_le32(UCHAR* p, ULONG v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<UCHAR>(v >> (8 * i));
    }
}
void put_be32(UCHAR* p, ULONG v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<UCHAR>(v >> (24 - 8 * i));
    }
}
ULONG be32(const UCHAR* p) {
    return ULONG{p[0]} << 24 | ULONG{p[1]} << 16 | ULONG{p[2]} << 8 | p[3];
}

// Fills the instance's single command block wrapper, which the transport sends and later checks
// its status wrapper against. The layout is: signature at 0, tag at 4, data length at 8, direction
// flags at 12, LUN at 13, command block length at 14, command block from 15.
void build_cbw(UX_HOST_CLASS_STORAGE* storage, const UCHAR* command, UINT command_length, ULONG data_length,
               UCHAR flags) {
    UCHAR* cbw = storage->ux_host_class_storage_cbw;
    std::memset(cbw, 0, UX_HOST_CLASS_STORAGE_CBW_LENGTH);
    put_le32(cbw, UX_HOST_CLASS_STORAGE_CBW_SIGNATURE);
    // The pre-increment gives every command a new tag, so the transport can tell this command's
    // status wrapper from an earlier one.
    put_le32(cbw + 4, ++storage->ux_host_class_storage_cbw_tag);
    put_le32(cbw + 8, data_length);
    cbw[12] = flags;
    cbw[13] = 0; // LUN 0
    cbw[14] = static_cast<UCHAR>(command_length);
    std::memcpy(cbw + 15, command, command_length);
}

// One command; the caller holds the drive's lock.
UINT command_locked(UX_HOST_CLASS_STORAGE* storage, const UCHAR* command, UINT command_length, UCHAR* data,
                    ULONG data_length, UCHAR flags) {
    build_cbw(storage, command, command_length, data_length, flags);
    const UINT status = _ux_host_class_storage_transport_bo(storage, data);
    if (status != UX_SUCCESS) {
        return status;
    }
    // Byte 12 of the status wrapper is its status. The transport has already rejected values above
    // 2, so only status 0 reaches the length check below.
    const UCHAR csw_status = storage->ux_host_class_storage_csw[12];
    if (csw_status == 1) {
        // The nested REQUEST SENSE reuses the same wrapper buffers and overwrites the failed
        // command's wrapper. The opcode check keeps it from recursing when REQUEST SENSE itself
        // fails.
        if (command[0] != UX_HOST_CLASS_STORAGE_SCSI_REQUEST_SENSE) {
            static UCHAR sense[kSenseLength];
            UCHAR request[6] = {UX_HOST_CLASS_STORAGE_SCSI_REQUEST_SENSE, 0, 0, 0, kSenseLength, 0};
            std::memset(sense, 0, sizeof(sense));
            if (command_locked(storage, request, sizeof(request), sense, kSenseLength,
                               UX_HOST_CLASS_STORAGE_DATA_IN) == UX_SUCCESS) {
                // Packs the sense key, ASC and ASCQ into one word: key 5, ASC 0x24, ASCQ 0 gives
                // 0x052400. The command still returns SENSE_ERROR whatever the nested call
                // returned.
                storage->ux_host_class_storage_sense_code =
                    ULONG{sense[2] & 0x0Fu} << 16 | ULONG{sense[12]} << 8 | sense[13];
            }
        }
        return UX_HOST_CLASS_STORAGE_SENSE_ERROR;
    }
    if (csw_status == 2) {
        return UX_HOST_CLASS_STORAGE_PHASE_ERROR;
    }
    // data_phase_length is what the transport derived from the drive's residue. A 4096-byte read
    // with residue 512 leaves 3584 and fails here.
    if (storage->ux_host_class_storage_data_phase_length != data_length) {
        return UX_HOST_CLASS_STORAGE_SHORT_TRANSFER;
    }
    return UX_SUCCESS;
}

UINT command(UX_HOST_CLASS_STORAGE* storage, const UCHAR* cb, UINT cb_length, UCHAR* data, ULONG length,
             UCHAR flags) {
    if (storage == nullptr) {
        return UX_HOST_CLASS_INSTANCE_UNKNOWN;
    }
    if (storage->ux_host_class_storage_state != UX_HOST_CLASS_INSTANCE_LIVE) {
        return UX_HOST_CLASS_INSTANCE_NOT_LIVE;
    }
    // The semaphore is the drive's lock, so one instance's wrapper buffers and tag serve one
    // command at a time. The wait itself is unbounded; each transport phase is bounded.
    if (tx_semaphore_get(&storage->ux_host_class_storage_semaphore, TX_WAIT_FOREVER) != TX_SUCCESS) {
        return UX_ERROR;
    }
    const UINT status = command_locked(storage, cb, cb_length, data, length, flags);
    // A failing release overrides the command's own status, even a successful one.
    if (tx_semaphore_put(&storage->ux_host_class_storage_semaphore) != TX_SUCCESS) {
        return UX_ERROR; // the instance's lock is gone: nothing it served can be trusted
    }
    return status;
}

UINT read_write(UX_HOST_CLASS_STORAGE* storage, UCHAR op, ULONG sector, ULONG count, UCHAR* buffer) {
    if (buffer == nullptr) {
        return UX_ERROR;
    }
    // Falls back to the class's default sector size while the capacity has not been read yet,
    // which shows as size 0.
    const ULONG sector_size = storage != nullptr && storage->ux_host_class_storage_sector_size != 0
                                  ? storage->ux_host_class_storage_sector_size
                                  : UX_HOST_CLASS_STORAGE_SECTOR_SIZE;
    while (count > 0) {
        // Example: 300 sectors from sector 1000 go out as 128 at 1000, 128 at 1128 and 44 at 1256.
        const ULONG n = count < kMaxSectorsPerCommand ? count : kMaxSectorsPerCommand;
        // Bytes 2–5 hold the starting block, filled next, and bytes 7–8 hold the block count,
        // big-endian. n is at most 128, so the count fits.
        UCHAR cb[10] = {op, 0, 0, 0, 0, 0, 0, static_cast<UCHAR>(n >> 8), static_cast<UCHAR>(n), 0};
        put_be32(cb + 2, sector);
        const UINT status = command(storage, cb, sizeof(cb), buffer, n * sector_size,
                                    op == UX_HOST_CLASS_STORAGE_SCSI_READ10 ? UX_HOST_CLASS_STORAGE_DATA_IN
                                                                            : UX_HOST_CLASS_STORAGE_DATA_OUT);
        // A failing piece ends the request. Pieces already transferred stay done, and no later
        // piece is tried.
        if (status != UX_SUCCESS) {
            return status;
        }
        sector += n;
        count -= n;
        buffer += n * sector_size;
    }
    return UX_SUCCESS;
}

} // namespace

extern "C" {

UINT ux_host_class_storage_unit_ready_test(UX_HOST_CLASS_STORAGE* storage) {
    const UCHAR cb[6] = {UX_HOST_CLASS_STORAGE_SCSI_TEST_READY, 0, 0, 0, 0, 0};
    // Moves no data; the out flag only sets the wrapper's direction bit for a zero-length data
    // phase.
    return command(storage, cb, sizeof(cb), nullptr, 0, UX_HOST_CLASS_STORAGE_DATA_OUT);
}

UINT ux_host_class_storage_request_sense(UX_HOST_CLASS_STORAGE* storage) {
    // The response lands in a static buffer; only the packed sense word is kept on the instance,
    // and only on success.
    static UCHAR sense[kSenseLength];
    const UCHAR cb[6] = {UX_HOST_CLASS_STORAGE_SCSI_REQUEST_SENSE, 0, 0, 0, kSenseLength, 0};
    const UINT status = command(storage, cb, sizeof(cb), sense, kSenseLength, UX_HOST_CLASS_STORAGE_DATA_IN);
    if (status == UX_SUCCESS) {
        storage->ux_host_class_storage_sense_code =
            ULONG{sense[2] & 0x0Fu} << 16 | ULONG{sense[12]} << 8 | sense[13];
    }
    return status;
}

UINT ux_host_class_storage_device_inquiry(UX_HOST_CLASS_STORAGE* storage, UCHAR* response, ULONG length) {
    // length goes both into the command's allocation length byte and into the wrapper. A drive
    // answering with fewer bytes fails as a short transfer.
    const UCHAR cb[6] = {UX_HOST_CLASS_STORAGE_SCSI_INQUIRY, 0, 0, 0, static_cast<UCHAR>(length), 0};
    return command(storage, cb, sizeof(cb), response, length, UX_HOST_CLASS_STORAGE_DATA_IN);
}

UINT ux_host_class_storage_media_capacity_get(UX_HOST_CLASS_STORAGE* storage) {
    static UCHAR capacity[8];
    const UCHAR cb[10] = {UX_HOST_CLASS_STORAGE_SCSI_READ_CAPACITY, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const UINT status =
        command(storage, cb, sizeof(cb), capacity, sizeof(capacity), UX_HOST_CLASS_STORAGE_DATA_IN);
    if (status == UX_SUCCESS) {
        // The answer holds the last block address at bytes 0–3 and the block length at bytes 4–7,
        // both big-endian.
        const ULONG sector_size = be32(capacity + 4);
        // On this path the instance keeps its earlier last sector and sector size.
        if (sector_size != UX_HOST_CLASS_STORAGE_SECTOR_SIZE) {
            return UX_HOST_CLASS_STORAGE_MEDIA_NOT_READY; // only 512-byte sectors are served
        }
        // This is the last block address, not a count; the block driver adds 1 to get the total
        // sectors.
        storage->ux_host_class_storage_last_sector_number = be32(capacity);
        storage->ux_host_class_storage_sector_size = sector_size;
    }
    return status;
}

UINT ux_host_class_storage_media_read(UX_HOST_CLASS_STORAGE* storage, ULONG sector, ULONG count,
                                      UCHAR* buffer) {
    return read_write(storage, UX_HOST_CLASS_STORAGE_SCSI_READ10, sector, count, buffer);
}

UINT ux_host_class_storage_media_write(UX_HOST_CLASS_STORAGE* storage, ULONG sector, ULONG count,
                                       const UCHAR* buffer) {
    // The transport only reads the buffer of a write.
    return read_write(storage, UX_HOST_CLASS_STORAGE_SCSI_WRITE10, sector, count, const_cast<UCHAR*>(buffer));
}

UINT ux_host_class_storage_start_stop(UX_HOST_CLASS_STORAGE* storage, ULONG start) {
    // Byte 4 bit 0 is the START bit: any nonzero start asks the drive to start, and 0 asks it to
    // stop.
    const UCHAR cb[6] = {UX_HOST_CLASS_STORAGE_SCSI_START_STOP,  0, 0, 0,
                         static_cast<UCHAR>(start != 0 ? 1 : 0), 0};
    return command(storage, cb, sizeof(cb), nullptr, 0, UX_HOST_CLASS_STORAGE_DATA_OUT);
}

} // extern "C"
