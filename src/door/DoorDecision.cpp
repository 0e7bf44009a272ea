// Frames of the door sensor unit and the open/closed decision against the calibrated counts.
#include "core/AppVariables.h"
#include "door/DoorSensing.h"

// Written as a pair with interrupts off, so a reader never sees sensor 1 and sensor 2 from
// different frames.
volatile uint32_t gDoorSwitchAdCts_1;
volatile uint32_t gDoorSwitchAdCts_2;
volatile uint32_t mIsDoorOpen_1;
volatile uint32_t mIsDoorOpen_2;

// The checksum wraps mod 256: bytes 0x10, 0x01, 0x20, 0x02 give 0x0D+0x10+0x01+0x20+0x02 = 0x40.
// Readings are little-endian, so sensor 1 = 0x10 + 256 × 0x01 = 272. A bad frame leaves both
// outputs untouched.
bool doorFrameDecode(const uint8_t frame[DOOR_FRAME_BYTES], uint32_t* sensor_1, uint32_t* sensor_2) {
    const uint8_t checksum =
        static_cast<uint8_t>(DOOR_FRAME_CHECKSUM_SEED + frame[1] + frame[2] + frame[3] + frame[4]);
    if (frame[0] != DOOR_FRAME_START || frame[6] != DOOR_FRAME_END || frame[5] != checksum) {
        return false;
    }
    *sensor_1 = frame[1] + 256u * frame[2];
    *sensor_2 = frame[3] + 256u * frame[4];
    return true;
}

// With closed 100 and ajar 400, open means above 400; with closed 500 and ajar 300, open means
// below 300. Equal counts take the below branch.
bool doorIsOpenByCounts(uint32_t reading, uint32_t closed_counts, uint32_t ajar_counts) {
    return ajar_counts > closed_counts ? reading > ajar_counts : reading < ajar_counts;
}

void DoorSensorReadingsGet(uint32_t* sensor_1, uint32_t* sensor_2) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    *sensor_1 = gDoorSwitchAdCts_1;
    *sensor_2 = gDoorSwitchAdCts_2;
    tx_interrupt_control(posture);
}

void doorTakeGoodFrame(uint32_t sensor_1, uint32_t sensor_2) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gDoorSwitchAdCts_1 = sensor_1;
    gDoorSwitchAdCts_2 = sensor_2;
    tx_interrupt_control(posture);
    const S_Config& c = gRamConfig;
    // Cleared first so that a single-door setup never reports door 2 open.
    mIsDoorOpen_2 = 0;
    mIsDoorOpen_1 = doorIsOpenByCounts(sensor_1, c.Door_1_ClosedCounts, c.Door_1_AjarCounts) ? 1u : 0u;
    if (c.IsTwoDoors == 1u) {
        mIsDoorOpen_2 = doorIsOpenByCounts(sensor_2, c.Door_2_ClosedCounts, c.Door_2_AjarCounts) ? 1u : 0u;
    }
}
