/*
 * Drives the chips behind the buses: the ADS1248 or MAX31865 resistance converter and the LM73 I2C
 * sensor. rtdInit must run first. It probes the converter and stores the detected type in
 * mRtdConverter.Type. rtdReset, rtdPrepareConversion, rtdStartConversion and rtdRead then dispatch
 * on that type, doing nothing and reporting success for TEMP_SENSOR_UNKNOWN. The LM73 is found by
 * an address scan, and the later reads reuse its result, gLm73Address.
 */
#include "chamber/TempSensorChips.h"

#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "chamber/TempSensorBus.h"
#include "synergy_gen/hal_data.h"
#include "tx_api.h"

S_TempSensor mTempSensor;
S_TempSensor mRtdConverter;
volatile uint32_t mMustReset;
volatile uint8_t gLm73Address;
// Candidate LM73 addresses, tried in this order; the first that accepts the configuration write is
// kept.
const uint8_t kLm73Addresses[LM73_ADDRESS_COUNT] = {0x48, 0x49, 0x4A, 0x4C, 0x4D, 0x4E};

namespace {

// ADS1248 commands and the register settings of this board.
constexpr uint8_t kAdsReset = 0x06;
constexpr uint8_t kAdsReadContinuous = 0x14;
constexpr uint8_t kAdsReadRegister = 0x20;
constexpr uint8_t kAdsWriteRegister = 0x40;
constexpr uint8_t kAdsNop = 0xFF;

// One register that is written at reset and then checked on read-back.
struct AdsRegister {
    uint8_t address;
    uint8_t value;
    uint8_t checkMask; // bits compared on read-back (IDAC0's high nibble is the device id)
};
constexpr AdsRegister kAdsRegisters[] = {
    {0x00, 0x35, 0xFF}, // MUX0
    {0x02, 0x28, 0xFF}, // MUX1
    {0x03, 0x22, 0xFF}, // SYS0: gain 4, 20 samples per second
    {0x0A, 0x06, 0x0F}, // IDAC0
    {0x0B, 0x7F, 0xFF}, // IDAC1
};

// MAX31865 register accesses.
constexpr uint8_t kMaxWriteConfig = 0x80;
constexpr uint8_t kMaxBiasOn = 0x80;
constexpr uint8_t kMaxOneShot = 0xA0;
constexpr uint8_t kMaxClearFault = 0x82;
constexpr uint8_t kMaxReadRtd = 0x01;
constexpr uint8_t kMaxReadThresholds = 0x03;

constexpr uint8_t kLm73PointerTemperature = 0x00;
constexpr uint8_t kLm73PointerConfig = 0x01;
constexpr uint8_t kLm73PointerControl = 0x04;
constexpr uint8_t kLm73Config = 0x48;
constexpr uint8_t kLm73Control13Bit = 0x40;

// Sends a two-byte converter frame and discards the reply.
ssp_err_t send2(uint8_t a, uint8_t b) {
    const uint8_t frame[2] = {a, b};
    return rtdReadWrite(2, frame, nullptr);
}

// Copies the bytes into the shared bridge write buffer and writes them to the I2C address set
// last, so the caller must have set the LM73 address.
ssp_err_t lm73Write(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        mI2cWriteBuf[i] = bytes[i];
    }
    return g_i2c4.p_api->write(g_i2c4.p_ctrl, mI2cWriteBuf, count, false);
}

} // namespace

// On hardware version 1 the bridge first gets the converter's mode; on other boards the select is
// idled high and the start pin low. After a 2-tick wait a 4-byte probe is sent. A bus error leaves
// the type at TEMP_SENSOR_UNKNOWN.
ssp_err_t rtdInit(void) {
    ssp_err_t err = SSP_SUCCESS;
    if (gHardwareVersion == BOARD_HWVER_1) {
        err = i2c_spi_init();
    } else {
        tempPinWrite(TEMP_CONVERTER_SELECT_PIN, true);
        tempPinWrite(TEMP_CONVERTER_START_PIN, false);
    }
    tx_thread_sleep(2);
    const uint8_t probe[4] = {kMaxReadThresholds, 0x00, 0x00, 0x00};
    uint8_t reply[4] = {0, 0, 0, 0};
    if (err == SSP_SUCCESS) {
        err = rtdReadWrite(4, probe, reply);
    }
    if (err != SSP_SUCCESS) {
        mRtdConverter.Type = TEMP_SENSOR_UNKNOWN;
        return err;
    }
    // Only the exact reply FF FF 00 in bytes 1 to 3 selects the MAX31865. Any other reply,
    // whatever it holds, selects the ADS1248 path.
    const bool max31865 = reply[1] == 0xFF && reply[2] == 0xFF && reply[3] == 0x00;
    mRtdConverter.Type = max31865 ? TEMP_SENSOR_MAX31865 : TEMP_SENSOR_ADS1248;
    return SSP_SUCCESS;
}

ssp_err_t rtdReset_MAX31865(void) {
    tempPinWrite(TEMP_CONVERTER_SELECT_PIN, true);
    return send2(kMaxWriteConfig, kMaxBiasOn);
}

ssp_err_t rtdStartConversion_MAX31865(void) {
    return send2(kMaxWriteConfig, kMaxOneShot);
}

ssp_err_t rtdRead_MAX31865(uint32_t* counts, bool* fault) {
    const uint8_t command[3] = {kMaxReadRtd, 0xFF, 0xFF};
    uint8_t reply[3] = {0, 0, 0};
    ssp_err_t err = rtdReadWrite(3, command, reply);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // Bit 0 of the low byte is the fault flag. The fault is cleared on the chip and any error from
    // that clear write is returned, while the counts are still computed.
    if ((reply[2] & 0x01u) != 0) {
        *fault = true;
        err = send2(kMaxWriteConfig, kMaxClearFault);
    }
    // Example: bytes 0x40 and 0x01 form 0x4001, with the fault bit set. Shifting out that bit
    // gives a ratio of 8192, which MAX31865_COUNTS_PER_RATIO_STEP scales to the table's count
    // scale.
    const uint32_t ratio = (static_cast<uint32_t>(reply[1]) << 8 | reply[2]) >> 1;
    *counts = static_cast<uint32_t>(static_cast<double>(static_cast<float>(ratio)) *
                                    MAX31865_COUNTS_PER_RATIO_STEP);
    return err;
}

ssp_err_t rtdReset_ADS1248(void) {
    // Cleared first, so that only a mismatch found by this reset leaves it set.
    mMustReset = 0;
    tempPinWrite(TEMP_CONVERTER_SELECT_PIN, true);
    tempPinWrite(TEMP_CONVERTER_START_PIN, true);
    tx_thread_sleep(2);
    uint8_t reply[3] = {0, 0, 0};
    ssp_err_t err = rtdWriteReadOneByte(kAdsReset, reply);
    tx_thread_sleep(10);
    // The bus statuses are OR-ed together. The result stays SSP_SUCCESS only when every step
    // succeeded, and is nonzero after any failure.
    err = static_cast<ssp_err_t>(err | rtdWriteReadOneByte(kAdsReadContinuous, reply));
    tx_thread_sleep(2);
    for (const AdsRegister& r : kAdsRegisters) {
        // A write command with the register address in its low bits, one register per command,
        // followed by the value.
        const uint8_t command[3] = {static_cast<uint8_t>(kAdsWriteRegister + r.address), 0x00, r.value};
        err = static_cast<ssp_err_t>(err | rtdWriteReadThreeBytes(command, reply));
        tx_thread_sleep(2);
    }
    for (const AdsRegister& r : kAdsRegisters) {
        const uint8_t command[3] = {static_cast<uint8_t>(kAdsReadRegister + r.address), 0x00, 0xFF};
        reply[2] = static_cast<uint8_t>(~r.value); // a failed read must not pass
        const ssp_err_t readErr = rtdWriteReadThreeBytes(command, reply);
        // Only the checkMask bits are compared. For IDAC0 with value 0x06, a read of 0x96 passes,
        // since (0x96 ^ 0x06) & 0x0F is 0.
        if (readErr != SSP_SUCCESS || ((reply[2] ^ r.value) & r.checkMask) != 0) {
            mMustReset = 1;
        }
        err = static_cast<ssp_err_t>(err | readErr);
        tx_thread_sleep(2);
    }
    tx_thread_sleep(2);
    return err;
}

void rtdPrepareConversion_ADS1248(void) {
    tempPinWrite(TEMP_CONVERTER_START_PIN, false);
    tx_thread_sleep(2);
}

void rtdStartConversion_ADS1248(void) {
    // The start pulse stays high for a 100-pass busy wait, then goes low.
    tempPinWrite(TEMP_CONVERTER_START_PIN, true);
    spiDelayA2d(100);
    tempPinWrite(TEMP_CONVERTER_START_PIN, false);
}

ssp_err_t rtdRead_ADS1248(uint32_t* counts) {
    const uint8_t command[3] = {kAdsNop, kAdsNop, kAdsNop};
    uint8_t reply[3] = {0, 0, 0};
    const ssp_err_t err = rtdWriteReadThreeBytes(command, reply);
    // The 24-bit result comes most significant byte first: 0x33, 0x4F, 0x1A give 0x334F1A. On an
    // error, *counts is left unchanged.
    if (err == SSP_SUCCESS) {
        *counts = static_cast<uint32_t>(reply[0]) << 16 | static_cast<uint32_t>(reply[1]) << 8 | reply[2];
    }
    return err;
}

ssp_err_t rtdReset(void) {
    switch (mRtdConverter.Type) {
    case TEMP_SENSOR_MAX31865:
        return rtdReset_MAX31865();
    case TEMP_SENSOR_ADS1248:
        return rtdReset_ADS1248();
    default:
        return SSP_SUCCESS;
    }
}

void rtdPrepareConversion(void) {
    if (mRtdConverter.Type == TEMP_SENSOR_ADS1248) {
        rtdPrepareConversion_ADS1248();
    }
}

ssp_err_t rtdStartConversion(void) {
    switch (mRtdConverter.Type) {
    case TEMP_SENSOR_MAX31865:
        return rtdStartConversion_MAX31865();
    case TEMP_SENSOR_ADS1248:
        rtdStartConversion_ADS1248();
        return SSP_SUCCESS;
    default:
        return SSP_SUCCESS;
    }
}

// *fault is cleared for every type; only the MAX31865 read can set it.
ssp_err_t rtdRead(uint32_t* counts, bool* fault) {
    *fault = false;
    switch (mRtdConverter.Type) {
    case TEMP_SENSOR_MAX31865:
        return rtdRead_MAX31865(counts, fault);
    case TEMP_SENSOR_ADS1248:
        return rtdRead_ADS1248(counts);
    default:
        *counts = 0;
        return SSP_SUCCESS;
    }
}

bool rtdIsConversionComplete(void) {
    // Data-ready is active low: a low pin means a result is waiting.
    return !tempPinIsHigh(TEMP_CONVERTER_READY_PIN);
}

ssp_err_t i2c_lm73_addr_set(uint8_t address) {
    // The address is stored before the bus call, so after a failed scan it holds the last address
    // tried.
    gLm73Address = address;
    const ssp_err_t err = g_i2c4.p_api->slaveAddressSet(g_i2c4.p_ctrl, address, I2C_ADDR_MODE_7BIT);
    if (err != SSP_SUCCESS) {
        return err;
    }
    const uint8_t config[2] = {kLm73PointerConfig, kLm73Config};
    return lm73Write(config, 2);
}

ssp_err_t i2c_lm73_addr_scan(void) {
    for (uint8_t address : kLm73Addresses) {
        if (i2c_lm73_addr_set(address) == SSP_SUCCESS) {
            return SSP_SUCCESS;
        }
    }
    // When no address answered, the LM73_SCAN_NOT_FOUND code is returned as an ssp_err_t.
    return static_cast<ssp_err_t>(LM73_SCAN_NOT_FOUND);
}

ssp_err_t i2c_lm73_init(void) {
    ssp_err_t err = i2c_lm73_addr_scan();
    if (err != SSP_SUCCESS) {
        return err;
    }
    const uint8_t control[2] = {kLm73PointerControl, kLm73Control13Bit};
    err = lm73Write(control, 2);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // Leaves the pointer on the temperature register, so i2c_lm73_read can read two bytes without
    // writing a pointer first.
    const uint8_t pointer = kLm73PointerTemperature;
    return lm73Write(&pointer, 1);
}

ssp_err_t i2c_lm73_read(int16_t* raw) {
    ssp_err_t err = g_i2c4.p_api->slaveAddressSet(g_i2c4.p_ctrl, gLm73Address, I2C_ADDR_MODE_7BIT);
    if (err != SSP_SUCCESS) {
        return err;
    }
    err = g_i2c4.p_api->read(g_i2c4.p_ctrl, mI2cReadBuf, 2, false);
    // The high byte is sign-extended and the two lowest bits are masked off. Bytes 0x0C and 0x80
    // give 3200 (25.0 degrees); bytes 0xFD and 0x80 give -640 (-5.0 degrees).
    if (err == SSP_SUCCESS) {
        *raw = static_cast<int16_t>(static_cast<int8_t>(mI2cReadBuf[0]) * 256 + (mI2cReadBuf[1] & 0xFC));
    }
    return err;
}
