#include "qualification/Jrw2Endurance.h"

bool jrw2EnduranceStartPendingOrActive(void) {
    return false;
}

void serviceJrw2EnduranceCommandMailbox(void) {}

void serviceJrw2EnduranceBaseline(void) {}

void jrw2EnduranceResetAtBoot(const uint32_t witness[2]) {
    (void)witness;
}
