// The SD card qualification services 480 to 489: the service-code dispatcher hands each of these
// codes to appJrwSdqService. GUI system thread only.
#pragma once

#include <stdint.h>

// The qualification services' entry. Until the qualification screens are built, every code shows
// that the service is not available in this firmware.
void appJrwSdqService(uint32_t code);
