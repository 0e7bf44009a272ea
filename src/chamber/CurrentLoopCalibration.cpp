/*
 * Keeps the loop calibration request alive for the sensor thread. Begin raises the request word
 * and a Begin counter together with interrupts off, and each output pass reads both the same way.
 * The pass restarts its time limit whenever the key or the counter differs from what it saw last.
 * Once the limit has run, it clears the word only if it is unchanged and counts the expiry.
 */
#include "chamber/CurrentLoopCalibration.h"

#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "tx_api.h"

volatile uint32_t gCurrentLoopCalBegins;
uint32_t mCurrentLoopCalSeenKey;
uint32_t mCurrentLoopCalSeenBegins;
uint32_t mCurrentLoopCalSeenTick;
volatile uint32_t gCurrentLoopCalExpired;

namespace {

bool isRequest(uint32_t key) {
    return key == CURRENT_LOOP_CAL_4MA_REQUEST || key == CURRENT_LOOP_CAL_20MA_REQUEST;
}

// Clears the request word only if it still holds `key`: a screen that writes a new request at
// the same moment keeps it.
void clearIfStill(uint32_t key) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (gCalibratingCurrentLoopKey == key) {
        gCalibratingCurrentLoopKey = 0;
    }
    tx_interrupt_control(posture);
}

} // namespace

void CurrentLoopCalibrationBegin(uint32_t request) {
    if (!isRequest(request)) {
        CurrentLoopCalibrationEnd();
        return;
    }
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gCurrentLoopCalBegins = gCurrentLoopCalBegins + 1u;
    gCalibratingCurrentLoopKey = request;
    tx_interrupt_control(posture);
}

void CurrentLoopCalibrationEnd(void) {
    gCalibratingCurrentLoopKey = 0;
}

bool currentLoopCalibrationInForce(uint32_t now) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const uint32_t key = gCalibratingCurrentLoopKey;
    const uint32_t begins = gCurrentLoopCalBegins;
    tx_interrupt_control(posture);
    if (!isRequest(key)) {
        mCurrentLoopCalSeenKey = 0;
        return false;
    }
    // A repeated Begin with the same key still moves the counter, so it also starts a new limit.
    if (key != mCurrentLoopCalSeenKey || begins != mCurrentLoopCalSeenBegins) {
        mCurrentLoopCalSeenKey = key;
        mCurrentLoopCalSeenBegins = begins;
        mCurrentLoopCalSeenTick = now;
    }
    // The unsigned subtraction stays correct across a tick wrap.
    if (now - mCurrentLoopCalSeenTick < CURRENT_LOOP_CAL_LIMIT_SECONDS * TX_TIMER_TICKS_PER_SECOND) {
        return true;
    }
    clearIfStill(key);
    // Forgetting the seen key makes any later request start a fresh limit.
    mCurrentLoopCalSeenKey = 0;
    gCurrentLoopCalExpired = gCurrentLoopCalExpired + 1u;
    return false;
}
