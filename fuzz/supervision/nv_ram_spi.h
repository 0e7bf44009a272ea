// The NV RAM on its SPI bus (instance g_nvram_spi) for the NV RAM fuzz target: an 8 KiB device
// that takes the read (0x03) and write (0x02) instructions with a 24-bit address while its chip
// select (P403) is low. Each transfer follows one byte of a plan (then: complete at once): kind
// in bits 0-2: 0 to 3 complete at once, 4 aborted after (bits 3-7) x 36 bytes, 5 never ends, 6
// the start is refused, 7 complete after (bits 3-7) x 5 ticks. A transfer ends only while the
// target lets the bus run; the driver's callback is called then, as the bus interrupt does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tx_api.h"

namespace tlq::fuzz {

constexpr size_t kNvRamBytes = 0x2000;

// The device holding `content` (kNvRamBytes), the driver closed (its open fails when
// `open_fails`), no transfer, the given plan.
void nv_ram_reset(const uint8_t* content, bool open_fails, const uint8_t* plan, size_t plan_bytes);
const uint8_t* nv_ram_content();
// The bus runs for `ticks`: the pending transfer ends if its plan says so within that time.
void nv_ram_run(ULONG ticks);
bool nv_ram_transfer_pending();

// The transfers that reached the device (chip selected) and ended complete, in order: their
// instruction byte, address and, for a write, the block's first word after the instruction.
struct NvRamTransfer {
    uint8_t command;
    uint32_t address;
    uint32_t first_word;
};
const std::vector<NvRamTransfer>& nv_ram_completed();

} // namespace tlq::fuzz
