// The reset status flags, served by the simulated board.
#include "platform/hal/host/register_bus.h"
#include "r_reset_status.h"
#include "sim/board/board.h"

R_RESET_STATUS_Type g_R_RESET_STATUS_host;

namespace {

// Reads return the board's reset status at any offset. A write goes to the board, and the register
// then keeps whatever the board reads back afterwards.
class ResetStatusRegisters : public tlq::hal::RegisterHandler {
  public:
    std::uint32_t read(std::uint32_t, unsigned, std::uint32_t) override {
        return sim::board().reset_status().read();
    }
    std::uint32_t write(std::uint32_t, unsigned, std::uint32_t value) override {
        sim::board().reset_status().write(static_cast<std::uint16_t>(value));
        return sim::board().reset_status().read();
    }
};

ResetStatusRegisters g_handler;

// Its constructor attaches the handler during static initialisation, before main runs.
struct Attach {
    Attach() { tlq::hal::attach_registers(g_R_RESET_STATUS_host, &g_handler); }
} g_attach;

} // namespace
