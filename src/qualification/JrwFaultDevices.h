// Fault-injection block devices that stand in for the block device of the store of the store
// session (gJrwQualification), so that the diagnostics can test the store against faults on a
// real card. Only the store's own device copy is replaced; the session's adapter and device stay
// as they are. At most one wrapper is installed at a time; each keeps the device it replaced and
// forwards every operation to it. SD Card Thread only (they run inside store calls).
//
// - Lane-fault device: every write that touches the active segment of a chosen lane (as it was
//   when the device was installed) fails with IO_ERROR, so the store retires that segment and the
//   lane moves on behind the record; appends survive with fewer lanes.
// - Power-cut device: counts the store's writes and flushes; when a flush follows a successful
//   write of the target block (the record data of the interrupted record: durable now) while the
//   power-cut command word arms boundary 1, it holds there (the power-cut diagnostic's hold).
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "store/JrwTripleCircular.h"

typedef struct S_JrwLaneFaultDevice {
    jrw_block_device original;         // the device it replaced
    uint64_t fail_first[JRW_TC_LANES]; // first block of each lane's failing window
    uint64_t fail_last[JRW_TC_LANES];  // the block after the window
    uint32_t fail_lane_mask;           // bit L: lane L fails
} S_JrwLaneFaultDevice;

typedef struct S_JrwPowerCutDevice {
    jrw_block_device original;
    uint64_t target_block; // store block whose durable write is the cut point
    uint64_t last_written_block;
    uint32_t write_count;
    uint32_t flush_count;
    uint32_t controller_start; // run counts of the Control and HMI threads when armed
    uint32_t hmi_start;
    bool last_write_valid; // a write succeeded since the last flush
} S_JrwPowerCutDevice;

extern S_JrwLaneFaultDevice gJrwLaneFaultDevice;
extern S_JrwPowerCutDevice gJrwPowerCutDevice;

// Installs the lane-fault device on the session's store with the lanes of `lane_mask` failing in
// their active segments.
void jrwLaneFaultInstall(uint32_t lane_mask);
void jrwLaneFaultRemove(void);
bool jrwLaneFaultInstalled(void);

void jrwPowerCutInstall(uint64_t target_block, uint32_t controller_start, uint32_t hmi_start);
void jrwPowerCutRemove(void);
bool jrwPowerCutInstalled(void);

// The device operations (context = the device record).
jrw_status jrwLaneFaultRead(void* context, uint64_t first_block, uint32_t count, uint8_t* destination);
jrw_status jrwLaneFaultWrite(void* context, uint64_t first_block, uint32_t count, const uint8_t* source);
jrw_status jrwLaneFaultFlush(void* context);
jrw_status jrwLaneFaultGeometry(void* context, jrw_block_geometry* geometry);
jrw_status jrwLaneFaultDiscard(void* context, uint64_t first_block, uint32_t count);
jrw_status jrwPowerCutRead(void* context, uint64_t first_block, uint32_t count, uint8_t* destination);
jrw_status jrwPowerCutWrite(void* context, uint64_t first_block, uint32_t count, const uint8_t* source);
jrw_status jrwPowerCutFlush(void* context);
jrw_status jrwPowerCutGeometry(void* context, jrw_block_geometry* geometry);
jrw_status jrwPowerCutDiscard(void* context, uint64_t first_block, uint32_t count);
