// The watchdog's registers, served by the simulated board's watchdog.
#include <cstddef>

#include "platform/hal/host/register_bus.h"
#include "r_wdt.h"
#include "sim/board/board.h"

R_WDT_Type g_R_WDT_host;

namespace {

// Only WDTSR reads come from the watchdog model; every other register reads back its stored value.
class WatchdogRegisters : public tlq::hal::RegisterHandler {
  public:
    std::uint32_t read(std::uint32_t offset, unsigned, std::uint32_t stored) override {
        if (offset == offsetof(R_WDT_Type, WDTSR)) {
            return sim::board().watchdog().read_status();
        }
        return stored;
    }
    // Refresh and control writes reach the model, and the written value is kept in storage
    // unchanged.
    std::uint32_t write(std::uint32_t offset, unsigned, std::uint32_t value) override {
        if (offset == offsetof(R_WDT_Type, WDTRR)) {
            sim::board().watchdog().write_refresh(static_cast<std::uint8_t>(value));
        } else if (offset == offsetof(R_WDT_Type, WDTCR)) {
            sim::board().watchdog().write_control(static_cast<std::uint16_t>(value));
        }
        return value;
    }
};

WatchdogRegisters g_handler;

// Its constructor attaches the handler during static initialisation.
struct Attach {
    Attach() { tlq::hal::attach_registers(g_R_WDT_host, &g_handler); }
} g_attach;

} // namespace
