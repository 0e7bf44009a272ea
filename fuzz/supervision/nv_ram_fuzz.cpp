// The NV RAM as the System Monitor meets it: the power-on read of the last-alive time from the
// device's two blocks, eight seconds of writes into the blocks in turn, and the power-on read
// after a power cut, over an SPI bus whose transfers complete, abort part-way, never end or are
// refused (fuzz/supervision/nv_ram_spi.h).
//
// Input: a flags byte (bit 0 the SPI driver's open fails, bit 1 the CRC unit fails), 16 plan bytes
// (one per transfer, nv_ram_spi.h), then the device's block 0 and block 1 (1024 bytes each;
// missing bytes are zero).
//
// Checked: a block is taken only when the device holds it with a good CRC, block 0 first; its
// time and spare words are carried into the blocks written next; without one the current time is
// the last-alive time; with a working bus both blocks are tried; every completed write leaves a
// good block of its second at block 0 or 1; after the power cut the read finds what the device
// holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/AppVariables.h"
#include "fuzz/harness/fuzz_crc.h"
#include "fuzz/harness/fuzz_check.h"
#include "fuzz/harness/fuzz_kernel.h"
#include "fuzz/harness/fuzz_pins.h"
#include "fuzz/supervision/nv_ram_spi.h"
#include "supervision/NvRam.h"

namespace {

constexpr uint32_t kNow = 300000000u; // seconds since 2017 at power-on
constexpr uint32_t kBlockAddress[2] = {0x000000u, 0x001000u};
constexpr size_t kBlockBytes = 1024;
constexpr size_t kPlanBytes = 16;
constexpr uint32_t kSeconds = 8;

uint32_t word_at(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A block on the device is good when its last word is the CRC (seed 59) of the 1020 bytes before.
bool block_good(const uint8_t* device, int block) {
    const uint8_t* b = device + kBlockAddress[block];
    return tlq::fuzz::crc32_words(b, kBlockBytes - 4, NV_RAM_CRC_SEED) == word_at(b + kBlockBytes - 4);
}

void world(TX_SEMAPHORE*, ULONG wait) {
    tlq::fuzz::nv_ram_run(wait);
}

// The firmware's NV RAM state as after reset. The module's own flag of a write in flight is
// cleared the only way it can be: through a recovery of the bus.
void firmware_reset(const uint8_t* device, bool open_fails, const uint8_t* plan, size_t plan_bytes) {
    static uint8_t blank[tlq::fuzz::kNvRamBytes];
    tlq::fuzz::nv_ram_reset(blank, false, nullptr, 0);
    (void)recoverNvRamSpi(0);
    tlq::fuzz::nv_ram_reset(device, open_fails, plan, plan_bytes);
    tlq::fuzz::kernel_reset(world);
    tlq::fuzz::pins_reset();
    tlq::fuzz::set_pin(NV_RAM_CHIP_SELECT_PIN, IOPORT_LEVEL_HIGH);
    gNvRam = S_NvRam{};
    gNvRamSaveBuffer = S_NvRam{};
    gPowerOffSeconds2017 = 0;
    gIsNvRamValid = 0;
    gIsNvRamTransferComplete = 0;
    mNvRamTransferSucceeded = 0;
    mNvRamErr = 0;
    mCurrentNvPage = 0;
    mNvRamWriteOverruns = 0;
    gNvRamUseState = NV_RAM_NORMAL_USE;
    gPowerOnStatus = 0;
}

// The last-alive time found at power-on against the device it was read from; `bus_works`: both
// reads could complete.
void check_power_on(const uint8_t* device, bool bus_works) {
    FUZZ_CHECK((gPowerOnStatus & POWER_ON_NVRAM_OK) != 0);
    if (gIsNvRamValid == 1u) {
        // The block taken, whole from its time to its CRC, as the device holds it.
        const auto taken = [&](int block) {
            return block_good(device, block) &&
                   std::memcmp(&gNvRam.Seconds2017, device + kBlockAddress[block], kBlockBytes) == 0;
        };
        FUZZ_CHECK(taken(0) || taken(1));
        FUZZ_CHECK(gPowerOffSeconds2017 == gNvRam.Seconds2017);
        FUZZ_CHECK(taken(0) || !bus_works || !block_good(device, 0));
    } else {
        FUZZ_CHECK(gIsNvRamValid == 0 && gPowerOffSeconds2017 == kNow && gNvRam.Seconds2017 == kNow);
        FUZZ_CHECK(!bus_works || (!block_good(device, 0) && !block_good(device, 1)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + kPlanBytes) {
        return 0;
    }
    static uint8_t device[tlq::fuzz::kNvRamBytes];
    std::memset(device, 0, sizeof(device));
    const uint8_t* blocks = data + 1 + kPlanBytes;
    const size_t block_bytes = size - 1 - kPlanBytes;
    for (int b = 0; b < 2; ++b) {
        const size_t from = b * kBlockBytes;
        if (block_bytes > from) {
            const size_t n = block_bytes - from < kBlockBytes ? block_bytes - from : kBlockBytes;
            std::memcpy(device + kBlockAddress[b], blocks + from, n);
        }
    }
    const bool open_fails = (data[0] & 1u) != 0;
    const uint8_t* plan = data + 1;
    // Both power-on reads complete within their wait, with the chip select as it must be.
    const auto works = [](uint8_t p) {
        return (p & 7u) < 4u || ((p & 7u) == 7u && (p >> 3) * 5u < NV_RAM_READ_TIMEOUT_TICKS);
    };
    const bool bus_works = !open_fails && works(plan[0]) && works(plan[1]);

    firmware_reset(device, open_fails, plan, kPlanBytes);
    tlq::fuzz::crc_reset();
    tlq::fuzz::crc_unit_fails((data[0] & 2u) != 0);
    gSeconds2017 = kNow;
    nvRamStart();
    PowerOnGetNvRam();
    check_power_on(device, bus_works);
    const S_NvRam found = gNvRam;

    // Eight seconds of the System Monitor: the time written into the blocks in turn, the spares
    // carried on from the block found.
    for (uint32_t second = 1; second <= kSeconds; ++second) {
        gSeconds2017 = kNow + second;
        const size_t completed_before = tlq::fuzz::nv_ram_completed().size();
        writeNvRamBlock();
        const ULONG start = tlq::fuzz::ticks();
        tlq::fuzz::nv_ram_run(TX_TIMER_TICKS_PER_SECOND);
        const ULONG used = tlq::fuzz::ticks() - start;
        tlq::fuzz::advance(used < TX_TIMER_TICKS_PER_SECOND ? TX_TIMER_TICKS_PER_SECOND - used : 0);
        FUZZ_CHECK(std::memcmp(gNvRam.Spares, found.Spares, sizeof(found.Spares)) == 0);
        for (size_t i = completed_before; i < tlq::fuzz::nv_ram_completed().size(); ++i) {
            const tlq::fuzz::NvRamTransfer& t = tlq::fuzz::nv_ram_completed()[i];
            FUZZ_CHECK(t.command == 0x02);
            FUZZ_CHECK(t.address == kBlockAddress[0] || t.address == kBlockAddress[1]);
            FUZZ_CHECK(t.first_word > kNow && t.first_word <= kNow + second);
            const int block = t.address == kBlockAddress[0] ? 0 : 1;
            FUZZ_CHECK(block_good(tlq::fuzz::nv_ram_content(), block));
            FUZZ_CHECK(word_at(tlq::fuzz::nv_ram_content() + t.address) == t.first_word);
        }
    }
    // A power cut, and the power-on read of what the device holds now, over a working bus.
    std::memcpy(device, tlq::fuzz::nv_ram_content(), sizeof(device));
    firmware_reset(device, false, nullptr, 0);
    gSeconds2017 = kNow;
    nvRamStart();
    PowerOnGetNvRam();
    check_power_on(device, true);
    return 0;
}
