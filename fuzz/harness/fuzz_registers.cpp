// Peripheral registers of the fuzz targets: plain memory (a read gives the value last written),
// and the register blocks the targets' firmware code touches.
#include <cstring>

#include "r_wdt.h"

namespace tlq::hal {

uint32_t register_read(const void* reg, unsigned bytes) {
    uint32_t value = 0;
    std::memcpy(&value, reg, bytes);
    return value;
}

void register_write(void* reg, unsigned bytes, uint32_t value) {
    std::memcpy(reg, &value, bytes);
}

} // namespace tlq::hal

R_WDT_Type g_R_WDT_host;
