/*
 * Tracks the chamber sensor's health between readings. A good reading clears every counter and
 * fault, while bad readings and bus errors add fault bits that stay set. A tick each period ages
 * the last good reading. mainTempHealthFaults combines these and adds MAIN_TEMP_FAULT_NO_READING
 * when no good reading has arrived yet or the last one is stale.
 */
#include "MainTempHealth.h"

#include "AppGlobalDefs.h"

void mainTempHealthReset(S_MainTempHealth* health) {
    health->HasGoodReading = 0;
    health->TicksSinceGoodReading = 0;
    health->BusErrorsInRow = 0;
    health->Faults = 0;
}

void mainTempHealthGoodReading(S_MainTempHealth* health) {
    health->HasGoodReading = 1;
    health->TicksSinceGoodReading = 0;
    health->BusErrorsInRow = 0;
    health->Faults = 0;
}

void mainTempHealthBadReading(S_MainTempHealth* health, uint32_t fault) { health->Faults |= fault; }

void mainTempHealthBusError(S_MainTempHealth* health) {
    // The counter saturates at the limit, so it never wraps, and the bus fault stays set until a
    // good reading or a reset.
    if (health->BusErrorsInRow < MAIN_TEMP_BUS_ERROR_LIMIT) {
        health->BusErrorsInRow = health->BusErrorsInRow + 1u;
    }
    if (health->BusErrorsInRow >= MAIN_TEMP_BUS_ERROR_LIMIT) {
        health->Faults |= MAIN_TEMP_FAULT_BUS;
    }
}

void mainTempHealthTick(S_MainTempHealth* health) {
    // Saturates at MAIN_TEMP_STALE_TICKS, so a long silence cannot wrap the counter back below the
    // stale limit.
    if (health->TicksSinceGoodReading < MAIN_TEMP_STALE_TICKS) {
        health->TicksSinceGoodReading = health->TicksSinceGoodReading + 1u;
    }
}

uint32_t mainTempHealthFaults(const S_MainTempHealth* health) {
    uint32_t faults = health->Faults;
    if (health->HasGoodReading == 0 || health->TicksSinceGoodReading >= MAIN_TEMP_STALE_TICKS) {
        faults |= MAIN_TEMP_FAULT_NO_READING;
    }
    return faults;
}

bool mainTempHealthIsValid(const S_MainTempHealth* health) { return mainTempHealthFaults(health) == 0; }
