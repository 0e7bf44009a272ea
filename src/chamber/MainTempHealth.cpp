/*
 * Tracks whether chamber temperature readings may be used. A good reading clears every fault and
 * the bus-error run, while bad readings and a run of bus errors add fault bits. The fault query
 * adds a no-reading bit when no reading was good or the last good one is too old.
 */
#include "chamber/MainTempHealth.h"

#include "core/AppGlobalDefs.h"

void mainTempHealthReset(S_MainTempHealth* health) {
    health->HasGoodReading = 0;
    health->LastGoodTick = 0;
    health->BusErrorsInRow = 0;
    health->Faults = 0;
}

void mainTempHealthGoodReading(S_MainTempHealth* health, uint32_t now) {
    health->HasGoodReading = 1;
    health->LastGoodTick = now;
    health->BusErrorsInRow = 0;
    health->Faults = 0;
}

void mainTempHealthBadReading(S_MainTempHealth* health, uint32_t fault) {
    health->Faults |= fault;
}

void mainTempHealthBusError(S_MainTempHealth* health) {
    // The run stops at the limit, so it never wraps.
    if (health->BusErrorsInRow < MAIN_TEMP_BUS_ERROR_LIMIT) {
        health->BusErrorsInRow = health->BusErrorsInRow + 1u;
    }
    if (health->BusErrorsInRow >= MAIN_TEMP_BUS_ERROR_LIMIT) {
        health->Faults |= MAIN_TEMP_FAULT_BUS;
    }
}

uint32_t mainTempHealthFaults(const S_MainTempHealth* health, uint32_t now) {
    uint32_t faults = health->Faults;
    // With LastGoodTick 100 and now 400, 300 ticks have passed, which reaches the limit and marks
    // the measurement stale.
    if (health->HasGoodReading == 0 || now - health->LastGoodTick >= MAIN_TEMP_STALE_TICKS) {
        faults |= MAIN_TEMP_FAULT_NO_READING;
    }
    return faults;
}

bool mainTempHealthIsValid(const S_MainTempHealth* health, uint32_t now) {
    return mainTempHealthFaults(health, now) == 0;
}
