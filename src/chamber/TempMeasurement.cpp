/*
 * Runs the chamber-temperature measurement one step per tick. tempMeasurementStart picks the LM73
 * or the converter front end once; each tempMeasurementTick then advances that front end's state
 * machine, publishes its latest raw and offset temperatures with the health faults, and refreshes
 * the 4-20 mA output. Samples that pass their checks go through the shared TempPlainAvg average
 * and mark mMainTempHealth good, while bus errors and rejected samples mark it bad. A return to
 * validity restarts the average. The converter path uses mRtdConversionStartedCleanly to drop the
 * results of conversions that a bus error interrupted.
 */
#include "chamber/TempMeasurement.h"

#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "chamber/ChamberTemperature.h"
#include "chamber/CurrentLoopCalibration.h"
#include "chamber/CurrentLoopScale.h"
#include "chamber/TempConversion.h"
#include "chamber/TempSensorBus.h"
#include "chamber/TempSensorChips.h"
#include "synergy_gen/hal_data.h"
#include "tx_api.h"

S_RtdMeasureVariables Rtd;
volatile uint8_t mLm73State;
volatile uint32_t mLm73LoopCount;
volatile uint32_t mLm73Error;
volatile uint32_t mPowerOnLm73Okay;
volatile uint32_t mPowerOnRtdOkay;
S_RtdPlainAvgStruct TempPlainAvg;
S_MainTempHealth mMainTempHealth;
volatile uint32_t mRtdConversionStartedCleanly;
uint32_t mCurrentLoopOutputValid;

namespace {

// The ThreadX tick count is the time base of every health check.
uint32_t nowTicks() {
    return static_cast<uint32_t>(tx_time_get());
}

// A good sample after an invalid stretch starts a fresh average: samples from before the fault
// (or from a failing sensor) must not be mixed into the new readings.
void restartAverageIfInvalid() {
    if (!mainTempHealthIsValid(&mMainTempHealth, nowTicks())) {
        TempPlainAvg.IsInitialized = 0;
    }
}

// Clearing mRtdConversionStartedCleanly makes the conversion in flight unusable. Its result is
// still read, in RTD_WAIT_FOR_CONVERSION_COMPLETE, but it is discarded.
void converterBusError(ssp_err_t err) {
    Rtd.CurrentSpiError = err;
    Rtd.A2dErrorCount = Rtd.A2dErrorCount + 1u;
    Rtd.IsNewA2dError = 1;
    mRtdConversionStartedCleanly = 0;
    mainTempHealthBusError(&mMainTempHealth);
}

// The checks run in order: first the chip's fault flag, then the plausible count range. A rejected
// sample never reaches the ring, so the average holds only accepted samples. Only after both
// checks pass is the average restarted (when health was invalid) and updated.
void takeConverterSample(uint32_t counts, bool fault) {
    if (fault) {
        mainTempHealthBadReading(&mMainTempHealth, MAIN_TEMP_FAULT_CONVERTER);
        return;
    }
    if (!isRtdCountPlausible(counts)) {
        mainTempHealthBadReading(&mMainTempHealth, MAIN_TEMP_FAULT_RANGE);
        return;
    }
    restartAverageIfInvalid();
    TempPlainAvg.CurrentCounts = counts;
    getPlainAverageTemp(mRtdConverter.Type, &TempPlainAvg);
    gMainAdCts_RTD = TempPlainAvg.CurrentAvgCounts;
    // The path correction is subtracted in double and rounded back to float. MainTemp_Offset is
    // then added only to the displayed value; the raw value stays without it.
    const float raw = static_cast<float>(static_cast<double>(TempPlainAvg.CurrentTemperature) -
                                         RTD_PATH_CORRECTION_DEGREES);
    gCurrentMainRawTemp_RTD = raw;
    gCurrentMainTemp_RTD = raw + gRamConfig.MainTemp_Offset;
    mainTempHealthGoodReading(&mMainTempHealth, nowTicks());
}

void takeLm73Sample(int16_t raw) {
    // The accepted range is -5120..19200 counts, which is -40 to 150 degrees at 128 counts per
    // degree.
    if (raw < LM73_MIN_RAW || raw > LM73_MAX_RAW) {
        mainTempHealthBadReading(&mMainTempHealth, MAIN_TEMP_FAULT_RANGE);
        return;
    }
    restartAverageIfInvalid();
    // The value is sign-extended first: -640 becomes 0xFFFFFD80, which getPlainAverageTemp sums as
    // signed for the LM73.
    TempPlainAvg.CurrentCounts = static_cast<uint32_t>(static_cast<int32_t>(raw));
    getPlainAverageTemp(TEMP_SENSOR_LM73, &TempPlainAvg);
    gMainAdCts_LM73 = TempPlainAvg.CurrentAvgCounts;
    gCurrentMainRawTemp_LM73 = TempPlainAvg.CurrentTemperature;
    gCurrentMainTemp_LM73 = TempPlainAvg.CurrentTemperature + gRamConfig.MainTemp_Offset;
    mainTempHealthGoodReading(&mMainTempHealth, nowTicks());
}

// The active front end's values with their validity.
void publish(float raw, float temperature) {
    ChamberTemperaturePublish(raw, temperature, mainTempHealthFaults(&mMainTempHealth, nowTicks()));
}

} // namespace

// INIT scans for and configures the sensor, and stays in INIT, retrying next tick, until that
// works. A failed read goes back to INIT, so the address is scanned again. After a read,
// mLm73LoopCount starts at 1 and WAIT returns to READ once it reaches 10. The read tick plus the
// waiting ticks make one cycle.
void serviceReadLm73(void) {
    switch (mLm73State) {
    case LM73_STATE_INIT: {
        mLm73Error = LM73_ERROR_NONE;
        if (i2c_lm73_init() == SSP_SUCCESS) {
            mPowerOnLm73Okay = 1;
            mLm73State = LM73_STATE_READ;
        } else {
            mLm73Error = LM73_ERROR_INIT;
            mainTempHealthBusError(&mMainTempHealth);
        }
        break;
    }
    case LM73_STATE_READ: {
        int16_t raw = 0;
        if (i2c_lm73_read(&raw) != SSP_SUCCESS) {
            mLm73Error = LM73_ERROR_READ;
            mLm73State = LM73_STATE_INIT;
            mainTempHealthBusError(&mMainTempHealth);
            break;
        }
        takeLm73Sample(raw);
        // This is set after any successful bus read, whether or not takeLm73Sample accepted the
        // value.
        AppPowerOnStatusSet(POWER_ON_TEMPERATURE_OK);
        mLm73LoopCount = 1;
        mLm73State = LM73_STATE_WAIT_NEXT_READ;
        break;
    }
    case LM73_STATE_WAIT_NEXT_READ:
        if (mLm73LoopCount >= LM73_WAIT_TICKS) {
            mLm73State = LM73_STATE_READ;
        }
        mLm73LoopCount = mLm73LoopCount + 1u;
        break;
    default:
        mLm73State = LM73_STATE_INIT;
        break;
    }
}

// One cycle: detect and reset the converter, wait 6 ticks (LoopCount must exceed 5), start a
// conversion, wait up to 26 ticks for data-ready, read, then pause 9 ticks before the next start.
// A conversion that never becomes ready sends the machine back to detection and reset.
void serviceReadRtd(void) {
    switch (Rtd.State) {
    case RTD_RESET_CONVERTER: {
        // rtdInit detects the chip type into mRtdConverter on every reset, so the type is found
        // anew each time.
        const ssp_err_t err = rtdInit();
        if (err != SSP_SUCCESS) {
            converterBusError(err);
            mainTempHealthBadReading(&mMainTempHealth, MAIN_TEMP_FAULT_NO_CONVERTER);
            break; // detected again next tick
        }
        Rtd.Converter = mRtdConverter;
        const ssp_err_t resetErr = rtdReset();
        if (resetErr != SSP_SUCCESS) {
            converterBusError(resetErr);
        }
        // The ADS1248 reset sets mMustReset when a register read-back did not match, so the reset
        // is repeated until it matches. For the MAX31865, a failed reset is only counted and the
        // machine moves on.
        if (mRtdConverter.Type == TEMP_SENSOR_ADS1248 && mMustReset != 0) {
            mainTempHealthBadReading(&mMainTempHealth, MAIN_TEMP_FAULT_NO_CONVERTER);
            break; // reset again next tick
        }
        Rtd.LoopCount = 0;
        Rtd.State = RTD_WAIT_FOR_RESET;
        break;
    }
    case RTD_WAIT_FOR_RESET:
        Rtd.LoopCount = Rtd.LoopCount + 1u;
        if (Rtd.LoopCount > RTD_RESET_WAIT_TICKS) {
            rtdPrepareConversion();
            Rtd.State = RTD_START_CONVERSION;
        }
        break;
    case RTD_START_CONVERSION: {
        if (rtdIsConversionComplete()) {
            // A result that was waiting before this conversion (left after a failed read) is
            // old: read it away so that data-ready shows the new one.
            uint32_t old = 0;
            bool fault = false;
            const ssp_err_t readErr = rtdRead(&old, &fault);
            if (readErr != SSP_SUCCESS) {
                converterBusError(readErr);
            }
        }
        // The flag is set before the start, so that a failing start clears it again through
        // converterBusError.
        mRtdConversionStartedCleanly = 1;
        const ssp_err_t err = rtdStartConversion();
        if (err != SSP_SUCCESS) {
            converterBusError(err);
        }
        Rtd.LoopCount = 0;
        Rtd.State = RTD_WAIT_FOR_CONVERSION_COMPLETE;
        break;
    }
    case RTD_WAIT_FOR_CONVERSION_COMPLETE:
        if (rtdIsConversionComplete()) {
            uint32_t counts = 0;
            bool fault = false;
            const ssp_err_t err = rtdRead(&counts, &fault);
            if (err != SSP_SUCCESS) {
                converterBusError(err);
            } else if (mRtdConversionStartedCleanly != 0) {
                takeConverterSample(counts, fault);
            }
            // Otherwise the result may be one the converter kept from before a bus failure:
            // reading it cleared it, and the next conversion gives a fresh one.
            Rtd.LoopCount = 0;
            Rtd.State = RTD_WAIT_FOR_START_NEXT_CONVERSION;
        } else {
            Rtd.LoopCount = Rtd.LoopCount + 1u;
            // Example: if LoopCount passes 25 on the 26th tick without data-ready, the converter
            // is reset.
            if (Rtd.LoopCount > RTD_CONVERSION_TIMEOUT_TICKS) {
                Rtd.State = RTD_RESET_CONVERTER;
            }
        }
        break;
    case RTD_WAIT_FOR_START_NEXT_CONVERSION:
        // This state is entered only after a completed conversion has been read, whatever the read
        // gave.
        mPowerOnRtdOkay = 1;
        Rtd.LoopCount = Rtd.LoopCount + 1u;
        if (Rtd.LoopCount > RTD_NEXT_CONVERSION_TICKS) {
            Rtd.State = RTD_START_CONVERSION;
        }
        break;
    default:
        Rtd.State = RTD_RESET_CONVERTER;
        break;
    }
}

// Priority: the calibration edit value first, then the valid temperature scaled with the stored 4
// mA and 20 mA counts, else the fault current. The validity written is kept in
// mCurrentLoopOutputValid so that the tick can spot a change.
void outputTempOnCurrentLoop(void) {
    const S_ChamberTemperature t = ChamberTemperatureGet();
    uint16_t counts;
    if (currentLoopCalibrationInForce(nowTicks())) {
        counts = currentLoopCountsForEditValue(gCurrentEditValueInteger);
    } else if (t.IsValid == 1u) {
        counts = currentLoopCountsForTemperature(t.Celsius, gRamConfig.Is_4_20_Calibrated,
                                                 gRamConfig.Counts_4_ma_Out, gRamConfig.Counts_20_ma_Out);
    } else {
        counts = currentLoopFaultCounts(gRamConfig.Is_4_20_Calibrated, gRamConfig.Counts_4_ma_Out,
                                        gRamConfig.Counts_20_ma_Out);
    }
    mCurrentLoopOutputValid = t.IsValid;
    gDacOutCounts = counts;
    (void)dacWrite(counts);
}

// On hardware version 1, one serviceReadLm73 call runs the INIT state, and only a successful scan
// and setup chooses the LM73. Otherwise mTempSensor.Type stays TEMP_SENSOR_UNKNOWN, which
// tempMeasurementTick treats like any non-LM73 type: it runs the converter path through the
// bridge, on the channel opened here. On other boards the type is set to MAX31865 only to select
// that path; rtdInit detects the chip actually fitted into mRtdConverter.
void tempMeasurementStart(void) {
    tx_thread_sleep(10);
    mTempSensor.Type = TEMP_SENSOR_UNKNOWN;
    mPowerOnLm73Okay = 0;
    mPowerOnRtdOkay = 0;
    mLm73Error = LM73_ERROR_NONE;
    mLm73State = LM73_STATE_INIT;
    mainTempHealthReset(&mMainTempHealth);
    mCurrentLoopOutputValid = CURRENT_LOOP_OUTPUT_NOT_WRITTEN;
    if (gHardwareVersion == BOARD_HWVER_1) {
        (void)i2c_init();
        serviceReadLm73();
        if (mLm73Error == LM73_ERROR_NONE && mPowerOnLm73Okay != 0) {
            mTempSensor.Type = TEMP_SENSOR_LM73;
        }
        // A failed attempt must not count against the converter path chosen instead.
        mainTempHealthReset(&mMainTempHealth);
    } else {
        g_ioport.p_api->pinDirectionSet(TEMP_CONVERTER_START_PIN, IOPORT_DIRECTION_OUTPUT);
        g_ioport.p_api->pinWrite(TEMP_CONVERTER_START_PIN, IOPORT_LEVEL_LOW);
        g_ioport.p_api->pinDirectionSet(CURRENT_LOOP_SELECT_PIN, IOPORT_DIRECTION_OUTPUT);
        // The current-loop select idles high; spiXferDac drives it low only during a frame.
        g_ioport.p_api->pinWrite(CURRENT_LOOP_SELECT_PIN, IOPORT_LEVEL_HIGH);
        mTempSensor.Type = TEMP_SENSOR_MAX31865;
    }
}

void tempMeasurementTick(void) {
    // A liveness counter, incremented once per tick.
    gIsCom485ThreadRunning = gIsCom485ThreadRunning + 1u;
    if (gIsStopCommunications == 1u) {
        gIsCommunicationsStopped = 1;
    }
    if (mTempSensor.Type == TEMP_SENSOR_LM73) {
        serviceReadLm73();
        publish(gCurrentMainRawTemp_LM73, gCurrentMainTemp_LM73);
    } else {
        serviceReadRtd();
        publish(gCurrentMainRawTemp_RTD, gCurrentMainTemp_RTD);
    }
    // Once per control second, and at once when the measurement turns valid or invalid, so that
    // the output shows a fault within a tick of it.
    if (gIsNewComIoSecond == 1u) {
        gIsNewComIoSecond = 0;
        outputTempOnCurrentLoop();
    } else if (ChamberTemperatureGet().IsValid != mCurrentLoopOutputValid) {
        outputTempOnCurrentLoop();
    }
}
