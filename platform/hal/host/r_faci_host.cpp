// The flash controller's registers and command area, served by the simulated board's code flash.
// The controller notes commands given while interrupts are enabled: on the board an interrupt
// taken then would fetch its vector and handler from a code flash that cannot be read.
#include <cstddef>

#include "platform/hal/host/register_bus.h"
#include "r_faci_registers.h"
#include "sim/board/board.h"
#include "tx_api.h"

// The controller block plus two command-area cells, one taking byte writes and one taking halfword
// writes.
R_FACI_Type g_R_FACI_host;
tlq_reg8_t g_faci_command_byte_host;
tlq_reg16_t g_faci_command_halfword_host;

namespace {

sim::CodeFlash& flash() {
    return sim::board().code_flash();
}

// Reads the posture by masking interrupts and at once restoring what the mask call returned. The
// count rises only if interrupts were enabled and the code flash is in program/erase mode.
void note_interrupt_posture() {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    (void)tx_interrupt_control(posture);
    if (posture == TX_INT_ENABLE && flash().in_code_pe_mode()) {
        ++flash().stats().commands_with_interrupts_enabled;
    }
}

class FaciRegisters : public tlq::hal::RegisterHandler {
  public:
    // Only these status registers come from the model; any other offset reads back its stored
    // value.
    std::uint32_t read(std::uint32_t offset, unsigned, std::uint32_t stored) override {
        switch (offset) {
        case offsetof(R_FACI_Type, FASTAT):
            return flash().read_fastat();
        case offsetof(R_FACI_Type, FPESTAT):
            return flash().read_fpestat();
        case offsetof(R_FACI_Type, FSADDR):
            return flash().read_fsaddr();
        case offsetof(R_FACI_Type, FSTATR):
            return flash().read_fstatr();
        case offsetof(R_FACI_Type, FENTRYR):
            return flash().read_fentryr();
        default:
            return stored;
        }
    }
    // Only FSADDR and FENTRYR reach the model; other writes are just stored. The posture is
    // checked after the mode change, so entering program/erase mode with interrupts enabled is
    // counted.
    std::uint32_t write(std::uint32_t offset, unsigned, std::uint32_t value) override {
        if (offset == offsetof(R_FACI_Type, FSADDR)) {
            flash().write_fsaddr(value);
        } else if (offset == offsetof(R_FACI_Type, FENTRYR)) {
            flash().write_fentryr(static_cast<std::uint16_t>(value));
            note_interrupt_posture();
        }
        return value;
    }
};

class CommandByte : public tlq::hal::RegisterHandler {
  public:
    // The posture is checked before the model sees the command byte, that is, in the mode the
    // controller was in when the byte was written.
    std::uint32_t write(std::uint32_t, unsigned, std::uint32_t value) override {
        note_interrupt_posture();
        flash().command_byte(static_cast<std::uint8_t>(value));
        return value;
    }
};

class CommandHalfword : public tlq::hal::RegisterHandler {
  public:
    // Halfword writes are not counted; only command bytes and FENTRYR writes note the interrupt
    // posture.
    std::uint32_t write(std::uint32_t, unsigned, std::uint32_t value) override {
        flash().command_halfword(static_cast<std::uint16_t>(value));
        return value;
    }
};

FaciRegisters g_registers;
CommandByte g_command_byte;
CommandHalfword g_command_halfword;

// Attached during static initialisation through this object's constructor.
struct Attach {
    Attach() {
        tlq::hal::attach_registers(g_R_FACI_host, &g_registers);
        tlq::hal::attach_registers(g_faci_command_byte_host, &g_command_byte);
        tlq::hal::attach_registers(g_faci_command_halfword_host, &g_command_halfword);
    }
} g_attach;

} // namespace
