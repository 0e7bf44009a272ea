// Register blocks of the QSPI controller, the SDRAM controller, the real-time clock, the
// low-power timers and the system clock registers, each attached to its model on the simulated
// board; and the memory windows of the QSPI flash and the SDRAM.
#include "bsp_memory_windows.h"
#include "platform/hal/host/register_bus.h"
#include "r_agt_registers.h"
#include "r_qspi_registers.h"
#include "r_rtc_registers.h"
#include "r_sdram_registers.h"
#include "r_system_clock_registers.h"
#include "sim/board/board.h"
#include "sim/core/cpu_time.h"

// Plain register storage; once the handlers below are attached, each access to these blocks
// reaches a handler, which passes the offset, access width and stored or written value to the
// matching board model.
R_QSPI_Type g_R_QSPI_host;
R_SDRAM_Type g_R_SDRAM_host;
R_RTC_Type g_R_RTC_host;
R_AGT_Type g_R_AGT0_host;
R_AGT_Type g_R_AGT1_host;
R_SYSTEM_CLOCK_Type g_R_SYSTEM_CLOCK_host;
R_MSTP_Type g_R_MSTP_host;

namespace {

using tlq::hal::RegisterHandler;

struct QspiHandler : RegisterHandler {
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) override {
        return sim::board().qspi().read(offset, bytes, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) override {
        return sim::board().qspi().write(offset, bytes, value);
    }
};

struct SdramHandler : RegisterHandler {
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) override {
        return sim::board().sdram().read(offset, bytes, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) override {
        return sim::board().sdram().write(offset, bytes, value);
    }
};

struct RtcHandler : RegisterHandler {
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) override {
        return sim::board().rtc().read(offset, bytes, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) override {
        return sim::board().rtc().write(offset, bytes, value);
    }
};

// One handler type serves both timer channels; unit picks the channel in the board's timer model,
// and the same 0 and 1 are the channel numbers the timer driver uses.
struct AgtHandler : RegisterHandler {
    explicit AgtHandler(int unit) : unit(unit) {}
    std::uint32_t read(std::uint32_t offset, unsigned bytes, std::uint32_t stored) override {
        return sim::board().agt().read(unit, offset, bytes, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned bytes, std::uint32_t value) override {
        return sim::board().agt().write(unit, offset, bytes, value);
    }
    int unit;
};

// The access width is dropped: the clock model resolves a register by its offset alone.
struct SystemClockHandler : RegisterHandler {
    std::uint32_t read(std::uint32_t offset, unsigned, std::uint32_t stored) override {
        return sim::board().system_registers().read_clock(offset, stored);
    }
    std::uint32_t write(std::uint32_t offset, unsigned, std::uint32_t value) override {
        return sim::board().system_registers().write_clock(offset, value);
    }
};

// Offset, width and stored value are all ignored, so every access to this block reads or writes
// the model's single MSTPCRB value.
struct MstpHandler : RegisterHandler {
    std::uint32_t read(std::uint32_t, unsigned, std::uint32_t) override {
        return sim::board().system_registers().read_mstpcrb();
    }
    std::uint32_t write(std::uint32_t, unsigned, std::uint32_t value) override {
        return sim::board().system_registers().write_mstpcrb(value);
    }
};

QspiHandler g_qspi_handler;
SdramHandler g_sdram_handler;
RtcHandler g_rtc_handler;
AgtHandler g_agt0_handler{0};
AgtHandler g_agt1_handler{1};
SystemClockHandler g_system_clock_handler;
MstpHandler g_mstp_handler;

// Attached when the program starts, before the firmware can touch a register.
const bool g_attached = [] {
    // Each block gets its own handler; the two timer blocks differ only in the unit their handler
    // carries.
    tlq::hal::attach_registers(g_R_QSPI_host, &g_qspi_handler);
    tlq::hal::attach_registers(g_R_SDRAM_host, &g_sdram_handler);
    tlq::hal::attach_registers(g_R_RTC_host, &g_rtc_handler);
    tlq::hal::attach_registers(g_R_AGT0_host, &g_agt0_handler);
    tlq::hal::attach_registers(g_R_AGT1_host, &g_agt1_handler);
    tlq::hal::attach_registers(g_R_SYSTEM_CLOCK_host, &g_system_clock_handler);
    tlq::hal::attach_registers(g_R_MSTP_host, &g_mstp_handler);
    return true;
}();

} // namespace

// The code flash sits at bus address 0, so the address is already the offset. Null when the model
// gives no view or the address is 0x00400000 or above; 0x003FFFFF is the last byte served.
const uint8_t* tlq_code_flash(uint32_t address) {
    const uint8_t* base = sim::board().code_flash().view();
    if (base == nullptr || address >= TLQ_CODE_FLASH_SIZE) {
        return nullptr;
    }
    return base + address;
}

// The lower-bound test comes first so the subtraction cannot wrap: 0x5FFFFFFF fails it, 0x60FFFFFF
// gives offset 0x00FFFFFF and passes, and 0x61000000 gives offset 0x01000000 and returns null.
const uint8_t* tlq_qspi_window(uint32_t address) {
    const uint8_t* base = sim::board().qspi().window();
    if (base == nullptr || address < TLQ_QSPI_WINDOW_ADDRESS ||
        address - TLQ_QSPI_WINDOW_ADDRESS >= TLQ_QSPI_WINDOW_SIZE) {
        return nullptr;
    }
    return base + (address - TLQ_QSPI_WINDOW_ADDRESS);
}

// No range check here. The read first charges one register access time to the virtual CPU clock,
// then hands the model the window offset, so 0x60000010 becomes offset 0x10.
uint32_t tlq_qspi_window_read32(uint32_t address) {
    sim::cpu_wait(tlq::hal::kRegisterAccessTime);
    return sim::board().qspi().window_read32(address - TLQ_QSPI_WINDOW_ADDRESS);
}

// Null while the model exposes no memory, or outside 0x90000000 to 0x91FFFFFF; 0x91FFFFFF gives
// offset 0x01FFFFFF, just under the 32 MiB size.
uint8_t* tlq_sdram(uint32_t address) {
    uint8_t* base = sim::board().sdram().memory();
    if (base == nullptr || address < TLQ_SDRAM_ADDRESS || address - TLQ_SDRAM_ADDRESS >= TLQ_SDRAM_SIZE) {
        return nullptr;
    }
    return base + (address - TLQ_SDRAM_ADDRESS);
}
