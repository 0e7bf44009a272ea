#include "qualification/JrwFullAddressScrub.h"

#include "sdcard/SdCardPublication.h"

volatile uint32_t gJrwFullAddressScrubCommand;
S_JrwFullAddressScrubStatus gJrwFullAddressScrubStatus;
volatile uint32_t gJrwFullAddressScrubStatusSequence;

void SdCardGetJrwFullAddressScrubStatus(S_JrwFullAddressScrubStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwFullAddressScrubStatus, sizeof(*out),
                              &gJrwFullAddressScrubStatusSequence);
    }
}

bool jrwFullAddressScrubRunning(void) {
    return gJrwFullAddressScrubStatus.State == JRW_FULL_ADDRESS_SCRUB_RUNNING;
}

void serviceJrwFullAddressScrub(void) {}

uint8_t gJrwFullAddressScrubBuffer[JRW_FULL_ADDRESS_SCRUB_SLICE_SECTORS * 512u] __attribute__((aligned(4)));
uint8_t gJrwFullAddressScrubCid[16];
uint32_t gJrwFullAddressScrubControllerStart;
uint32_t gJrwFullAddressScrubHmiStart;
bool gJrwFullAddressScrubOwnsRawSession;
bool gJrwFullAddressScrubIdentityPinned;
