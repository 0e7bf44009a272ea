#include "qualification/JrwFullAddressScrub.h"

volatile uint32_t gJrwFullAddressScrubCommand;

bool jrwFullAddressScrubRunning(void) {
    return false;
}

void serviceJrwFullAddressScrub(void) {}
