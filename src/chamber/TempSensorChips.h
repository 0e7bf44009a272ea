// The chamber-temperature chips: detection, reset and reading of the resistance-thermometer
// converter (MAX31865 or ADS1248) and of the LM73 digital sensor.
#pragma once

#include <stdint.h>

#include "chamber/TempSensorTypes.h"
#include "ssp_err.h"

#define LM73_ADDRESS_COUNT 6u
#define LM73_SCAN_NOT_FOUND 22u
// MAX31865 ratio (15 bits) to counts of the PT100 table.
#define MAX31865_COUNTS_PER_RATIO_STEP 307.279
// Fixed correction of the converter path, degrees.
#define RTD_PATH_CORRECTION_DEGREES 2.4

// The front end the sensor thread uses (LM73, or the converter path) and the converter found.
extern S_TempSensor mTempSensor;
extern S_TempSensor mRtdConverter;
// Set when the ADS1248's registers do not read back after its reset.
extern volatile uint32_t mMustReset;
extern volatile uint8_t gLm73Address;
extern const uint8_t kLm73Addresses[LM73_ADDRESS_COUNT];

// Detects the converter (the MAX31865's fault-threshold registers read FF FF 00 at reset; any
// other reply means the ADS1248). A failed transfer leaves the type unknown and returns its
// status.
ssp_err_t rtdInit(void);
// Resets the detected converter; an ADS1248 whose registers do not read back sets mMustReset.
ssp_err_t rtdReset(void);
void rtdPrepareConversion(void);
ssp_err_t rtdStartConversion(void);
// Reads the result in table counts; `fault` is set when the converter flagged a fault (the
// MAX31865's fault status is cleared then). An unknown converter reads 0.
ssp_err_t rtdRead(uint32_t* counts, bool* fault);
bool rtdIsConversionComplete(void);

ssp_err_t rtdReset_MAX31865(void);
ssp_err_t rtdStartConversion_MAX31865(void);
ssp_err_t rtdRead_MAX31865(uint32_t* counts, bool* fault);
ssp_err_t rtdReset_ADS1248(void);
void rtdPrepareConversion_ADS1248(void);
void rtdStartConversion_ADS1248(void);
ssp_err_t rtdRead_ADS1248(uint32_t* counts);

// LM73: stores and selects the address and writes its configuration register.
ssp_err_t i2c_lm73_addr_set(uint8_t address);
// Tries the six addresses in order; 0 at the first that answers, else LM73_SCAN_NOT_FOUND.
ssp_err_t i2c_lm73_addr_scan(void);
ssp_err_t i2c_lm73_init(void);
// Reads the temperature register: raw = first byte (signed) x 256 + (second byte & 0xFC). On an
// error `raw` is not changed.
ssp_err_t i2c_lm73_read(int16_t* raw);
