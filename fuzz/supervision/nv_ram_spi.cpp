/*
 * Emulates the SPI driver and the 8 KiB device behind it. A start through spi_write or
 * spi_write_read records the one pending transfer, its plan byte and a copy of its bytes.
 * nv_ram_run later ends that transfer as its plan says. end then applies the bytes to g_memory
 * through move, logs complete writes and calls NvRamSpiCallBack as the bus interrupt would.
 * nv_ram_reset must run before each use because it sets the device content, the plan, the driver's
 * closed state and the log.
 */
#include "fuzz/supervision/nv_ram_spi.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/harness/fuzz_pins.h"
#include "supervision/NvRam.h"
#include "synergy_gen/hal_data.h"

namespace tlq::fuzz {
namespace {

// Marker held in ctrl->opened while the driver is open; spi_open sets it, and start and spi_close
// test it.
constexpr uint32_t kOpened = 0x53504921u; // "SPI!"
constexpr uint8_t kRead = 0x03;
constexpr uint8_t kWrite = 0x02;

// Plan kinds from bits 0-2 of a plan byte; kinds 0 to 3 have no name and complete on the next
// nv_ram_run.
enum Kind : uint8_t { kAborted = 4, kNever = 5, kRefused = 6, kLate = 7 };

// Only one transfer exists at a time; `sent` lets end check that the firmware left its buffer
// alone and supplies the bytes move applies.
struct Transfer {
    bool pending = false;
    bool selected = false; // the chip select was low at the start
    uint8_t plan = 0;
    ULONG started = 0;
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    size_t length = 0;
    std::vector<uint8_t> sent; // the source as it was at the start
};

uint8_t g_memory[kNvRamBytes];
bool g_open_fails;
const uint8_t* g_plan;
size_t g_plan_bytes;
// Advances on every start that passes the argument, open and busy checks, refused ones included;
// past the plan's end the byte is 0, so the transfer completes at once.
size_t g_next; // plan byte of the next transfer
Transfer g_transfer;
std::vector<NvRamTransfer> g_completed;
spi_ctrl_t g_ctrl;
const spi_cfg_t kCfg = {7,      SPI_CLK_PHASE_EDGE_ODD,    SPI_CLK_POLARITY_LOW, SPI_BIT_ORDER_MSB_FIRST,
                        100000, NVRAM_SPI_INTERRUPT_LEVEL, NvRamSpiCallBack,     nullptr};

// Checks run in order (arguments, open, busy) before a plan byte is used, so only starts that pass
// all three use one. Example: plan 0x06 is refused with SSP_ERR_IN_USE; plan 0x0F is kind 7 with a
// delay of 1 x 5 ticks.
ssp_err_t start(spi_ctrl_t* ctrl, const void* source, void* destination, uint32_t length,
                spi_bit_width_t width) {
    if (ctrl == nullptr || source == nullptr || length == 0 || width != SPI_BIT_WIDTH_8_BITS) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    if (g_transfer.pending) {
        return SSP_ERR_IN_USE;
    }
    const uint8_t plan = g_next < g_plan_bytes ? g_plan[g_next] : 0;
    ++g_next;
    if ((plan & 7u) == kRefused) {
        return SSP_ERR_IN_USE;
    }
    Transfer& t = g_transfer;
    t.pending = true;
    // The chip select is sampled once, at the start; a transfer begun with it high changes no
    // memory and reads back only 0xFF.
    t.selected = pin_level(NV_RAM_CHIP_SELECT_PIN) == IOPORT_LEVEL_LOW;
    t.plan = plan;
    t.started = ticks();
    t.source = static_cast<const uint8_t*>(source);
    t.destination = static_cast<uint8_t*>(destination);
    t.length = length;
    t.sent.assign(t.source, t.source + length);
    return SSP_SUCCESS;
}

// A second open while open, or any open when g_open_fails is set, returns SSP_ERR_IN_USE and
// leaves the control block as it was.
ssp_err_t spi_open(spi_ctrl_t* ctrl, spi_cfg_t const* cfg) {
    if (ctrl == nullptr || cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->opened == kOpened) {
        return SSP_ERR_IN_USE;
    }
    if (g_open_fails) {
        return SSP_ERR_IN_USE;
    }
    ctrl->opened = kOpened;
    ctrl->channel = cfg->channel;
    ctrl->p_callback = cfg->p_callback;
    return SSP_SUCCESS;
}

ssp_err_t spi_write(spi_ctrl_t* ctrl, void const* source, uint32_t const length,
                    spi_bit_width_t const width) {
    return start(ctrl, source, nullptr, length, width);
}

ssp_err_t spi_write_read(spi_ctrl_t* ctrl, void const* source, void* destination, uint32_t const length,
                         spi_bit_width_t const width) {
    // spi_write passes a null destination, so only this path ever receives device data.
    if (destination == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    return start(ctrl, source, destination, length, width);
}

// Closing ends a running transfer without a callback.
ssp_err_t spi_close(spi_ctrl_t* ctrl) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (ctrl->opened != kOpened) {
        return SSP_ERR_NOT_OPEN;
    }
    ctrl->opened = 0;
    // Clearing the whole transfer drops a pending one, so nv_ram_run then has nothing to end and
    // no callback follows.
    g_transfer = Transfer{};
    return SSP_SUCCESS;
}

const spi_api_t kSpi = {spi_open, spi_write, spi_write_read, spi_close};

// The device's side of the first `moved` bytes: the instruction and address, then data to or from
// the memory (the address wraps at the device's end). While deselected the device does nothing
// and the data line floats high.
void move(Transfer& t, size_t moved) {
    // Every moved byte reads 0xFF first, the four instruction and address bytes included; only
    // data bytes of a selected read are overwritten.
    if (t.destination != nullptr) {
        std::memset(t.destination, 0xFF, moved);
    }
    // With fewer than 4 bytes the instruction and address are incomplete, and the memory is not
    // touched.
    if (!t.selected || moved < 4) {
        return;
    }
    const uint8_t* s = t.sent.data();
    const uint8_t command = s[0];
    // 24-bit address taken modulo 0x2000: 0x001000 gives 4096, 0x002010 gives 16.
    const size_t address = (size_t{s[1]} << 16 | size_t{s[2]} << 8 | s[3]) % kNvRamBytes;
    for (size_t i = 4; i < moved; ++i) {
        // Data byte i goes to address + i - 4, wrapping: at 0x1FFE, four data bytes land at
        // 0x1FFE, 0x1FFF, 0 and 1. Commands other than read and write move nothing.
        uint8_t& cell = g_memory[(address + i - 4) % kNvRamBytes];
        if (command == kRead && t.destination != nullptr) {
            t.destination[i] = cell;
        } else if (command == kWrite) {
            cell = s[i];
        }
    }
}

void end(bool complete, size_t moved) {
    Transfer& t = g_transfer;
    // The bytes go out while the transfer runs: the firmware leaves its buffer alone until the end.
    FUZZ_CHECK(std::memcmp(t.source, t.sent.data(), t.length) == 0);
    // An aborted transfer moves at most its length: plan 0x1C (kind 4, bits 3-7 equal 3) moves 108
    // bytes, the instruction and address then 104 data bytes.
    move(t, complete ? t.length : (moved < t.length ? moved : t.length));
    // Logged only when complete, selected and at least 8 bytes long, so that bytes 4 to 7 exist to
    // form first_word, least significant byte first.
    if (complete && t.selected && t.length >= 8) {
        const uint8_t* s = t.sent.data();
        g_completed.push_back(NvRamTransfer{s[0], uint32_t{s[1]} << 16 | uint32_t{s[2]} << 8 | s[3],
                                            uint32_t{s[4]} | uint32_t{s[5]} << 8 | uint32_t{s[6]} << 16 |
                                                uint32_t{s[7]} << 24});
    }
    // The pending flag is cleared before the callback, so a transfer the callback starts is not
    // refused with SSP_ERR_IN_USE.
    t.pending = false;
    spi_callback_args_t args = {7, complete ? SPI_EVENT_TRANSFER_COMPLETE : SPI_EVENT_TRANSFER_ABORTED,
                                nullptr};
    NvRamSpiCallBack(&args);
}

} // namespace

// Copies kNvRamBytes from `content`; zeroing g_ctrl leaves the driver closed until the next
// spi_open.
void nv_ram_reset(const uint8_t* content, bool open_fails, const uint8_t* plan, size_t plan_bytes) {
    std::memcpy(g_memory, content, kNvRamBytes);
    g_open_fails = open_fails;
    g_plan = plan;
    g_plan_bytes = plan_bytes;
    g_next = 0;
    g_transfer = Transfer{};
    g_completed.clear();
    g_ctrl = spi_ctrl_t{};
}

const uint8_t* nv_ram_content() {
    return g_memory;
}

const std::vector<NvRamTransfer>& nv_ram_completed() {
    return g_completed;
}

bool nv_ram_transfer_pending() {
    return g_transfer.pending;
}

// Kind 5 stays pending until close or reset. Kind 7 ends once the time since the start plus
// `ticks` reaches the delay. Example: plan 0x17 gives a 10-tick delay; started at 100 and now at
// 103, run(5) does nothing (8 < 10), while run(7) advances the clock to 110 and completes.
void nv_ram_run(ULONG ticks) {
    Transfer& t = g_transfer;
    if (!t.pending) {
        return;
    }
    const uint8_t kind = t.plan & 7u;
    const ULONG delay = ULONG{static_cast<uint8_t>(t.plan >> 3)} * 5u;
    if (kind == kNever) {
        return;
    }
    if (kind == kAborted) {
        end(false, size_t{static_cast<uint8_t>(t.plan >> 3)} * 36u);
    } else if (kind != kLate) {
        end(true, 0);
    } else if (static_cast<ULONG>(tlq::fuzz::ticks() - t.started) + ticks >= delay) {
        const ULONG due = t.started + delay;
        // The signed difference copes with tick wraparound; a due time already past ends the
        // transfer without moving the clock.
        if (static_cast<LONG>(due - tlq::fuzz::ticks()) > 0) {
            advance(due - tlq::fuzz::ticks());
        }
        end(true, 0);
    }
}

} // namespace tlq::fuzz

// The instance the firmware uses, tying this control block, configuration and API table together.
const spi_instance_t g_nvram_spi = {&tlq::fuzz::g_ctrl, &tlq::fuzz::kCfg, &tlq::fuzz::kSpi};
