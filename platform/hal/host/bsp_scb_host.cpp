// The application interrupt and reset control register: a write with the key and SYSRESETREQ
// resets the microcontroller, which ends the boot as a software reset (warm: the no-init RAM
// stays). Reads show the key's complement and the priority grouping.
#include "bsp_scb.h"
#include "platform/hal/host/register_bus.h"
#include "sim/core/boot_harness.h"

tlq_reg32_t g_scb_aircr_host;

namespace {

class AircrRegister : public tlq::hal::RegisterHandler {
  public:
    std::uint32_t read(std::uint32_t, unsigned, std::uint32_t stored) override {
        return 0xFA050000u | (stored & SCB_AIRCR_PRIGROUP_MASK);
    }
    std::uint32_t write(std::uint32_t, unsigned, std::uint32_t value) override {
        if ((value & SCB_AIRCR_VECTKEY_MASK) != SCB_AIRCR_VECTKEY) {
            return prigroup_; // a write without the key is ignored
        }
        prigroup_ = value & SCB_AIRCR_PRIGROUP_MASK;
        if ((value & SCB_AIRCR_SYSRESETREQ) != 0) {
            sim::end_boot(sim::BootEnd::SoftwareReset);
        }
        return prigroup_;
    }

  private:
    std::uint32_t prigroup_ = 0;
};

AircrRegister g_handler;

struct Attach {
    Attach() { tlq::hal::attach_registers(g_scb_aircr_host, &g_handler); }
} g_attach;

} // namespace
