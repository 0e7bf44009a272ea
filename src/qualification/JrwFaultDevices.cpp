// The lane-fault and power-cut block devices under the store of the store session.
#include "qualification/JrwFaultDevices.h"

#include <string.h>

#include "qualification/JrwPowerCutDiagnostic.h"
#include "store/JrwLogStoreQualification.h"

// The single lane-fault record; whether it is in place is judged only by the store device's
// context pointing here, not by any flag in the record.
S_JrwLaneFaultDevice gJrwLaneFaultDevice;
S_JrwPowerCutDevice gJrwPowerCutDevice;

namespace {

// Every wrapper acts on the store copy inside gJrwQualification, so only the store's own reads,
// writes and flushes pass through it; the session's adapter and device keep talking to the card
// directly.
jrw_tc_store& store(void) {
    return gJrwQualification.store;
}

// The context is the record given as the device context at install, so the forwarding operations
// reach the replaced device through it.
const jrw_block_device& laneOriginal(void* context) {
    return static_cast<S_JrwLaneFaultDevice*>(context)->original;
}

const jrw_block_device& cutOriginal(void* context) {
    return static_cast<S_JrwPowerCutDevice*>(context)->original;
}

// [first, first + count) and [window_first, window_last) share a block.
bool overlaps(uint64_t first, uint32_t count, uint64_t window_first, uint64_t window_last) {
    // Half-open ranges: a write of blocks 100..103 (first 100, count 4) against the window [103,
    // 200) overlaps because 100 < 200 and 103 < 104; against [104, 200) it does not, since 104 <
    // 104 is false.
    return first < window_last && window_first < first + count;
}

} // namespace

// ----- lane faults -----

void jrwLaneFaultInstall(uint32_t lane_mask) {
    S_JrwLaneFaultDevice& d = gJrwLaneFaultDevice;
    // Clears the windows and mask left by an earlier install before the new ones are set.
    memset(&d, 0, sizeof(d));
    // The device being replaced is saved before the store's copy is overwritten below; removal and
    // every forwarded call depend on it.
    d.original = store().device;
    d.fail_lane_mask = lane_mask;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        const jrw_tc_lane& l = store().lanes[lane];
        // The window is fixed at install time to the lane's active segment then: with first_block
        // 1000, active_segment 2 and, say, 8-block segments, it is [1016, 1024). Writes to a
        // segment the lane moves to later are not failed.
        d.fail_first[lane] = l.first_block + static_cast<uint64_t>(l.active_segment) * JRW_TC_SEGMENT_BLOCKS;
        d.fail_last[lane] = d.fail_first[lane] + JRW_TC_SEGMENT_BLOCKS;
    }
    // The initializer fills the device fields in the order context, read, write, flush, geometry,
    // discard.
    store().device = jrw_block_device{&d,
                                      jrwLaneFaultRead,
                                      jrwLaneFaultWrite,
                                      jrwLaneFaultFlush,
                                      jrwLaneFaultGeometry,
                                      jrwLaneFaultDiscard};
}

void jrwLaneFaultRemove(void) {
    // The saved device is restored only while this wrapper is still the store's device; the mask
    // is cleared either way, so a leftover record fails nothing.
    if (jrwLaneFaultInstalled()) {
        store().device = gJrwLaneFaultDevice.original;
    }
    gJrwLaneFaultDevice.fail_lane_mask = 0;
}

bool jrwLaneFaultInstalled(void) {
    return store().device.context == &gJrwLaneFaultDevice;
}

// Reads, flushes and geometry pass straight through; only writes can fail.
jrw_status jrwLaneFaultRead(void* context, uint64_t first_block, uint32_t count, uint8_t* destination) {
    const jrw_block_device& o = laneOriginal(context);
    return o.read(o.context, first_block, count, destination);
}

jrw_status jrwLaneFaultWrite(void* context, uint64_t first_block, uint32_t count, const uint8_t* source) {
    const S_JrwLaneFaultDevice& d = *static_cast<S_JrwLaneFaultDevice*>(context);
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        // A write that touches a failing lane's window fails as a whole, and nothing of it is
        // forwarded to the card.
        if ((d.fail_lane_mask & (1u << lane)) != 0 &&
            overlaps(first_block, count, d.fail_first[lane], d.fail_last[lane])) {
            return JRW_STATUS_IO_ERROR;
        }
    }
    return d.original.write(d.original.context, first_block, count, source);
}

jrw_status jrwLaneFaultFlush(void* context) {
    const jrw_block_device& o = laneOriginal(context);
    return o.flush(o.context);
}

jrw_status jrwLaneFaultGeometry(void* context, jrw_block_geometry* geometry) {
    const jrw_block_device& o = laneOriginal(context);
    return o.geometry(o.context, geometry);
}

jrw_status jrwLaneFaultDiscard(void* context, uint64_t first_block, uint32_t count) {
    const jrw_block_device& o = laneOriginal(context);
    // Discard is optional on the replaced device: when it is null, UNSUPPORTED is returned instead
    // of a call.
    return o.discard != nullptr ? o.discard(o.context, first_block, count) : JRW_STATUS_UNSUPPORTED;
}

// ----- the power cut -----

void jrwPowerCutInstall(uint64_t target_block, uint32_t controller_start, uint32_t hmi_start) {
    S_JrwPowerCutDevice& d = gJrwPowerCutDevice;
    memset(&d, 0, sizeof(d));
    // Saved before the store's copy is replaced, as for the lane-fault device.
    d.original = store().device;
    d.target_block = target_block;
    d.controller_start = controller_start;
    d.hmi_start = hmi_start;
    store().device = jrw_block_device{
        &d, jrwPowerCutRead, jrwPowerCutWrite, jrwPowerCutFlush, jrwPowerCutGeometry, jrwPowerCutDiscard};
}

void jrwPowerCutRemove(void) {
    if (jrwPowerCutInstalled()) {
        store().device = gJrwPowerCutDevice.original;
    }
    // Clearing the target leaves the record unarmed even when another device has since replaced
    // it.
    gJrwPowerCutDevice.target_block = 0;
}

bool jrwPowerCutInstalled(void) {
    return store().device.context == &gJrwPowerCutDevice;
}

jrw_status jrwPowerCutRead(void* context, uint64_t first_block, uint32_t count, uint8_t* destination) {
    const jrw_block_device& o = cutOriginal(context);
    return o.read(o.context, first_block, count, destination);
}

jrw_status jrwPowerCutWrite(void* context, uint64_t first_block, uint32_t count, const uint8_t* source) {
    S_JrwPowerCutDevice& d = *static_cast<S_JrwPowerCutDevice*>(context);
    // The write is forwarded first; only a successful one is counted and remembered.
    const jrw_status status = d.original.write(d.original.context, first_block, count, source);
    if (status == JRW_STATUS_OK) {
        // Only the first block of the write is kept, so the cut point matches only a write that
        // starts at the target block.
        d.last_written_block = first_block;
        d.last_write_valid = true;
        d.write_count += 1u;
        // The count is mirrored into the power-cut diagnostic's working status, where that
        // diagnostic reports it.
        jrwPowerCutWorkingStatus()->WritesObserved = d.write_count;
    }
    return status;
}

jrw_status jrwPowerCutFlush(void* context) {
    S_JrwPowerCutDevice& d = *static_cast<S_JrwPowerCutDevice*>(context);
    jrw_status status = d.original.flush(d.original.context);
    // A failed flush, or one with no successful write since the last flush, is neither counted nor
    // able to reach the cut point.
    if (status != JRW_STATUS_OK || !d.last_write_valid) {
        return status;
    }
    d.flush_count += 1u;
    jrwPowerCutWorkingStatus()->FlushesObserved = d.flush_count;
    // The record data of the interrupted record is durable now: the armed point of boundary 1.
    if (d.last_written_block == d.target_block &&
        gJrwPowerCutDiagnosticCommand == JRW_POWER_CUT_ARM_DATA_DURABLE_COMMAND &&
        !jrwPowerCutHoldAtBoundary()) {
        status = JRW_STATUS_IO_ERROR;
    }
    // Any counted flush consumes the write, so the next flush needs a fresh successful write to be
    // counted or to trigger.
    d.last_write_valid = false;
    return status;
}

jrw_status jrwPowerCutGeometry(void* context, jrw_block_geometry* geometry) {
    const jrw_block_device& o = cutOriginal(context);
    return o.geometry(o.context, geometry);
}

jrw_status jrwPowerCutDiscard(void* context, uint64_t first_block, uint32_t count) {
    const jrw_block_device& o = cutOriginal(context);
    // Discard is optional on the replaced device: when it is null, UNSUPPORTED is returned.
    return o.discard != nullptr ? o.discard(o.context, first_block, count) : JRW_STATUS_UNSUPPORTED;
}
