/*
 * Provides two transports to the converter and the 4-20 mA chip, chosen by gHardwareVersion in
 * rtdReadWrite and dacWrite. One is I2C writes and reads through the bridge on g_i2c4; the other
 * is SPI bit-banged on port pins. Bridge transfers share mI2cWriteBuf, which the LM73 writes also
 * use, and mBridgeSpiConfig. That cache of the bridge's SPI mode means a switch between the two
 * chips costs one configuration write, and repeated transfers to the same chip cost none.
 */
#include "chamber/TempSensorBus.h"

#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "synergy_gen/hal_data.h"

// The buffer is one byte longer than the bridge buffer, to hold the leading function or select
// byte.
uint8_t mI2cWriteBuf[SC18IS606_BUFFER_BYTES + 1u];
uint8_t mI2cReadBuf[SC18IS606_BUFFER_BYTES + 1u];
// 0x100 lies outside uint8_t, so no configuration byte can match it and the next i2c_spi_configure
// always writes.
uint32_t mBridgeSpiConfig = SC18IS606_SPI_CONFIG_UNKNOWN;

void tempPinWrite(uint16_t pin, bool high) {
    g_ioport.p_api->pinWrite(pin, high ? IOPORT_LEVEL_HIGH : IOPORT_LEVEL_LOW);
}

bool tempPinIsHigh(uint16_t pin) {
    ioport_level_t level = IOPORT_LEVEL_HIGH;
    g_ioport.p_api->pinRead(pin, &level);
    return level == IOPORT_LEVEL_HIGH;
}

// The close status is ignored, so the call also works when the channel is not open. Forgetting the
// bridge configuration forces a rewrite on the next transfer.
ssp_err_t i2c_init(void) {
    mBridgeSpiConfig = SC18IS606_SPI_CONFIG_UNKNOWN;
    (void)g_i2c4.p_api->close(g_i2c4.p_ctrl);
    return g_i2c4.p_api->open(g_i2c4.p_ctrl, g_i2c4.p_cfg);
}

namespace {

ssp_err_t writeBridgeConfig(uint8_t config) {
    // The cache is cleared first, so that a failing address set or write leaves the mode unknown
    // rather than stale.
    mBridgeSpiConfig = SC18IS606_SPI_CONFIG_UNKNOWN;
    const ssp_err_t err =
        g_i2c4.p_api->slaveAddressSet(g_i2c4.p_ctrl, SC18IS606_I2C_ADDRESS, I2C_ADDR_MODE_7BIT);
    if (err != SSP_SUCCESS) {
        return err;
    }
    mI2cWriteBuf[0] = SC18IS606_CONFIGURE_SPI;
    mI2cWriteBuf[1] = config;
    const ssp_err_t writeErr = g_i2c4.p_api->write(g_i2c4.p_ctrl, mI2cWriteBuf, 2, false);
    if (writeErr == SSP_SUCCESS) {
        mBridgeSpiConfig = config;
    }
    return writeErr;
}

} // namespace

ssp_err_t i2c_spi_init(void) {
    return writeBridgeConfig(SC18IS606_SPI_MODE1_MSB_FIRST);
}

ssp_err_t i2c_spi_configure(uint8_t config) {
    // Example: after a 4-20 mA write the cache holds 0x01, so a converter transfer asking for 0x05
    // writes the configuration first. A second converter transfer then skips it.
    return mBridgeSpiConfig == config ? SSP_SUCCESS : writeBridgeConfig(config);
}

ssp_err_t i2c_spixfer(uint8_t selectMask, uint32_t count, const uint8_t* send, uint8_t* reply) {
    // Longer requests are cut to the bridge's 1024-byte buffer; only that many bytes are sent and
    // read back.
    if (count > SC18IS606_BUFFER_BYTES) {
        count = SC18IS606_BUFFER_BYTES;
    }
    ssp_err_t err = g_i2c4.p_api->slaveAddressSet(g_i2c4.p_ctrl, SC18IS606_I2C_ADDRESS, I2C_ADDR_MODE_7BIT);
    if (err != SSP_SUCCESS) {
        return err;
    }
    // The frame is the select mask as the function byte, then the data bytes, which are zeros when
    // send is null.
    mI2cWriteBuf[0] = selectMask;
    for (uint32_t i = 0; i < count; ++i) {
        mI2cWriteBuf[1u + i] = send != nullptr ? send[i] : 0u;
    }
    err = g_i2c4.p_api->write(g_i2c4.p_ctrl, mI2cWriteBuf, count + 1u, false);
    if (err == SSP_SUCCESS && count > 0) {
        // The reply is read only after a successful write, and only when there are bytes to read.
        // When reply is null, the bytes go into mI2cReadBuf as scratch.
        err = g_i2c4.p_api->read(g_i2c4.p_ctrl, reply != nullptr ? reply : mI2cReadBuf, count, false);
    }
    if (err != SSP_SUCCESS) {
        // The bridge may have restarted: write its configuration again before the next transfer.
        mBridgeSpiConfig = SC18IS606_SPI_CONFIG_UNKNOWN;
    }
    return err;
}

ssp_err_t i2c_spixfer_one(uint8_t selectMask, uint8_t byte) {
    return i2c_spixfer(selectMask, 1, &byte, nullptr);
}

// volatile keeps the compiler from removing the loop. The wait length depends on the CPU clock.
void spiDelayA2d(uint32_t n) {
    volatile uint32_t pass = 0;
    while (pass < 2u * n) {
        pass = pass + 1u;
    }
}

void spiDelay420(uint32_t n) {
    volatile uint32_t pass = 0;
    while (pass < 2u * n) {
        pass = pass + 1u;
    }
}

// Per bit: clock high, drive the data bit, sample the input, clock low. The data therefore changes
// after the rising edge, as mode 1 needs. The 20-pass waits before each byte and after each bit
// set the bit rate.
uint8_t spiXfer_a2d(uint8_t byte) {
    uint8_t in = 0;
    spiDelayA2d(20);
    for (int bit = 7; bit >= 0; --bit) {
        tempPinWrite(TEMP_SERIAL_CLOCK_PIN, true);
        spiDelayA2d(10);
        tempPinWrite(TEMP_SERIAL_OUT_PIN, ((byte >> bit) & 1u) != 0);
        in = static_cast<uint8_t>(in << 1 | (tempPinIsHigh(TEMP_SERIAL_IN_PIN) ? 1u : 0u));
        tempPinWrite(TEMP_SERIAL_CLOCK_PIN, false);
        spiDelayA2d(20);
    }
    return in;
}

// The select is held low for the whole frame. With reply null, the bytes read are discarded.
void rtdspiReadWrite(uint32_t count, const uint8_t* send, uint8_t* reply) {
    tempPinWrite(TEMP_CONVERTER_SELECT_PIN, false);
    spiDelayA2d(10);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t in = spiXfer_a2d(send != nullptr ? send[i] : 0u);
        if (reply != nullptr) {
            reply[i] = in;
        }
    }
    spiDelayA2d(10);
    tempPinWrite(TEMP_CONVERTER_SELECT_PIN, true);
}

uint8_t rtdspiWriteReadOneByte(uint8_t byte) {
    uint8_t reply = 0;
    rtdspiReadWrite(1, &byte, &reply);
    return reply;
}

void rtdspiWriteReadThreeBytes(const uint8_t* send, uint8_t* reply) {
    rtdspiReadWrite(3, send, reply);
}

ssp_err_t rtdReadWrite(uint32_t count, const uint8_t* send, uint8_t* reply) {
    // The bridge is switched to mode 1 before every converter frame. A failed configuration skips
    // the transfer and returns its error.
    if (gHardwareVersion == BOARD_HWVER_1) {
        const ssp_err_t err = i2c_spi_configure(SC18IS606_SPI_MODE1_MSB_FIRST);
        if (err != SSP_SUCCESS) {
            return err;
        }
        return i2c_spixfer(BRIDGE_SELECT_CONVERTER, count, send, reply);
    }
    rtdspiReadWrite(count, send, reply);
    return SSP_SUCCESS;
}

ssp_err_t rtdWriteReadOneByte(uint8_t byte, uint8_t* reply) {
    return rtdReadWrite(1, &byte, reply);
}

ssp_err_t rtdWriteReadThreeBytes(const uint8_t* send, uint8_t* reply) {
    return rtdReadWrite(3, send, reply);
}

// The select is first pulsed high, then held low for the 16 bits. Each bit is set before the
// rising clock edge (mode 0), most significant bit first, and the select returns high to end the
// frame.
void spiXferDac(uint16_t counts) {
    tempPinWrite(CURRENT_LOOP_SELECT_PIN, true);
    tempPinWrite(TEMP_SERIAL_CLOCK_PIN, false);
    spiDelay420(20);
    tempPinWrite(CURRENT_LOOP_SELECT_PIN, false);
    spiDelay420(50);
    for (int bit = 15; bit >= 0; --bit) {
        tempPinWrite(TEMP_SERIAL_OUT_PIN, ((counts >> bit) & 1u) != 0);
        tempPinWrite(TEMP_SERIAL_CLOCK_PIN, true);
        spiDelay420(50);
        tempPinWrite(TEMP_SERIAL_CLOCK_PIN, false);
        spiDelay420(50);
    }
    tempPinWrite(CURRENT_LOOP_SELECT_PIN, true);
    spiDelay420(50);
}

ssp_err_t dacWrite(uint16_t counts) {
    if (gHardwareVersion == BOARD_HWVER_1) {
        const ssp_err_t err = i2c_spi_configure(SC18IS606_SPI_MODE0_MSB_FIRST);
        if (err != SSP_SUCCESS) {
            return err;
        }
        // The frame is big-endian: counts 0x1234 are sent as 0x12, then 0x34.
        const uint8_t frame[2] = {static_cast<uint8_t>(counts >> 8), static_cast<uint8_t>(counts)};
        return i2c_spixfer(BRIDGE_SELECT_CURRENT_LOOP, 2, frame, nullptr);
    }
    spiXferDac(counts);
    return SSP_SUCCESS;
}
