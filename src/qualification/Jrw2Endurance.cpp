#include "qualification/Jrw2Endurance.h"

#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqInternal.h"

bool jrw2EnduranceStartPendingOrActive(void) {
    return false;
}

void serviceJrw2EnduranceCommandMailbox(void) {}

void serviceJrw2EnduranceBaseline(void) {}

void jrw2EnduranceResetAtBoot(const uint32_t witness[2]) {
    (void)witness;
}

// The endurance leaf of a full run. Until the endurance run exists, its start is refused (the
// step then ends blocked, leaf start failed) and nothing runs.
uint32_t jrwSdqRequestEnduranceChild(void) {
    return JRW_SDQ_REQUEST_REFUSED;
}

E_JrwSdqChildOutcome jrwSdqEnduranceChildOutcome(uint64_t* committed, uint64_t* target) {
    *committed = 0;
    *target = 0;
    return JRW_SDQ_CHILD_IDLE;
}

bool jrwSdqStopEnduranceChild(void) {
    return false;
}
