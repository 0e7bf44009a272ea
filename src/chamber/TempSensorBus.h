// Buses of the chamber-temperature front end and the 4-20 mA output:
// - the sensor I2C bus (g_i2c4) with the LM73 and, on hardware version 1, the SC18IS606
//   I2C-to-SPI bridge in front of the converter (slave select 2) and the 4-20 mA converter (1);
// - on other boards, SPI driven on port pins (mode 1 for the converter, mode 0 for the 4-20 mA
//   converter).
// The bridge has one SPI configuration for all its selects, while the two chips behind it take
// data on different clock edges: the converter in mode 1, the 4-20 mA converter in mode 0. Each
// transfer through the bridge therefore first sets the mode of its chip when the bridge is not in
// it already (the configuration last written is remembered; unknown after a bus error or a
// reopening of the channel).
#pragma once

#include <stdint.h>

#include "ssp_err.h"

#define SC18IS606_I2C_ADDRESS 0x2Cu
#define SC18IS606_CONFIGURE_SPI 0xF0u
// Configuration bytes: SPI mode 1 or mode 0, most significant bit first, 461 kHz.
#define SC18IS606_SPI_MODE1_MSB_FIRST 0x05u
#define SC18IS606_SPI_MODE0_MSB_FIRST 0x01u
#define SC18IS606_SPI_CONFIG_UNKNOWN 0x100u
#define SC18IS606_BUFFER_BYTES 1024u
#define BRIDGE_SELECT_CURRENT_LOOP 1u
#define BRIDGE_SELECT_CONVERTER 2u

// Function byte plus the bridge's buffer.
extern uint8_t mI2cWriteBuf[SC18IS606_BUFFER_BYTES + 1u];
extern uint8_t mI2cReadBuf[SC18IS606_BUFFER_BYTES + 1u];
// The bridge's SPI configuration as last written (SC18IS606_SPI_CONFIG_UNKNOWN: not known).
extern uint32_t mBridgeSpiConfig;

// Closes and reopens the sensor I2C channel.
ssp_err_t i2c_init(void);
// Configures the bridge's SPI side: mode 1, MSB first (the converter's).
ssp_err_t i2c_spi_init(void);
// Writes the bridge's SPI configuration `config` unless it is known to hold it already.
ssp_err_t i2c_spi_configure(uint8_t config);
// One SPI transfer through the bridge to the slaves of `selectMask`: `count` bytes (at most
// 1024) from `send` (zeros when none), the reply into `reply` (or mI2cReadBuf). The reply is read
// only when the write succeeded; on an error the reply buffer is left as it was.
ssp_err_t i2c_spixfer(uint8_t selectMask, uint32_t count, const uint8_t* send, uint8_t* reply);
ssp_err_t i2c_spixfer_one(uint8_t selectMask, uint8_t byte);

// Busy wait of 2n loop passes.
void spiDelayA2d(uint32_t n);
void spiDelay420(uint32_t n);
// One byte on the port-pin bus to the converter, most significant bit first; returns the byte read.
uint8_t spiXfer_a2d(uint8_t byte);
// A converter frame on the port pins: select, `count` bytes, deselect.
void rtdspiReadWrite(uint32_t count, const uint8_t* send, uint8_t* reply);
uint8_t rtdspiWriteReadOneByte(uint8_t byte);
void rtdspiWriteReadThreeBytes(const uint8_t* send, uint8_t* reply);

// A converter frame on the board's transport: the bridge on hardware version 1, the port pins
// otherwise (which cannot fail).
ssp_err_t rtdReadWrite(uint32_t count, const uint8_t* send, uint8_t* reply);
ssp_err_t rtdWriteReadOneByte(uint8_t byte, uint8_t* reply);
ssp_err_t rtdWriteReadThreeBytes(const uint8_t* send, uint8_t* reply);

// A 16-bit frame to the 4-20 mA output converter.
ssp_err_t dacWrite(uint16_t counts);
void spiXferDac(uint16_t counts);

// Port pins as the front end uses them.
void tempPinWrite(uint16_t pin, bool high);
bool tempPinIsHigh(uint16_t pin);
