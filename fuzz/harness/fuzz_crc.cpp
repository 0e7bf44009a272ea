// The CRC unit of the fuzz targets, table-driven so that images of megabytes stay cheap.
#include "fuzz/harness/fuzz_crc.h"

#include "synergy_gen/hal_data.h"

namespace tlq::fuzz {
namespace {

// Build the byte table at compile time: entry i is the register after i, placed in the top byte,
// goes through eight most-significant-bit-first steps of the polynomial, so one lookup replaces
// eight bit steps.
constexpr uint32_t kPolynomial = 0x04C11DB7u;
constexpr uint32_t kOpened = 0x43524355u; // "CRCU"

struct Table {
    uint32_t entry[256];
    constexpr Table() : entry{} {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
            }
            entry[i] = crc;
        }
    }
};
constexpr Table kTable;

// While set, open and calculate answer SSP_ERR_ASSERTION; close still succeeds.
bool g_fails;
crc_ctrl_t g_ctrl;
const crc_cfg_t kCfg = {CRC_POLYNOMIAL_CRC_32, CRC_BIT_ORDER_LMS_MSB, false};

ssp_err_t crc_open(crc_ctrl_t* ctrl, crc_cfg_t const* cfg) {
    if (ctrl == nullptr || cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (g_fails) {
        return SSP_ERR_ASSERTION;
    }
    ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

ssp_err_t crc_close(crc_ctrl_t* ctrl) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    ctrl->opened = 0;
    return SSP_SUCCESS;
}

ssp_err_t crc_calculate(crc_ctrl_t* ctrl, void const* input, uint32_t num_words, uint32_t seed,
                        uint32_t* result) {
    if (ctrl == nullptr || input == nullptr || result == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    if (g_fails) {
        return SSP_ERR_ASSERTION;
    }
    const auto* bytes = static_cast<const uint8_t*>(input);
    uint32_t crc = seed;
    // Each word's bytes are fed from index 3 down to 0, so the bytes {0x11, 0x22, 0x33, 0x44}
    // enter as 0x44, 0x33, 0x22, 0x11. The seed starts the register as given, and the result is
    // returned without inversion.
    for (uint32_t w = 0; w < num_words; ++w) {
        for (int i = 3; i >= 0; --i) {
            crc = (crc << 8) ^ kTable.entry[(crc >> 24) ^ bytes[4 * w + static_cast<uint32_t>(i)]];
        }
    }
    *result = crc;
    return SSP_SUCCESS;
}

const crc_api_t kUnit = {crc_open, crc_close, crc_calculate};

} // namespace

void crc_reset() {
    g_fails = false;
    // Zeroing the control block clears its opened field, so the unit reads as closed.
    g_ctrl = crc_ctrl_t{};
}

void crc_unit_fails(bool fails) {
    g_fails = fails;
}

uint32_t crc32_words(const void* data, size_t bytes, uint32_t seed) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t crc = seed;
    // Only whole words are fed: for 7 bytes, bytes 0 to 3 go through, which matches crc_calculate
    // with num_words 1.
    for (size_t w = 0; w + 4 <= bytes; w += 4) {
        for (int i = 3; i >= 0; --i) {
            crc = (crc << 8) ^ kTable.entry[(crc >> 24) ^ p[w + static_cast<size_t>(i)]];
        }
    }
    return crc;
}

} // namespace tlq::fuzz

// Binds the control block, configuration and function table into the instance that the firmware
// calls through.
const crc_instance_t g_crc = {&tlq::fuzz::g_ctrl, &tlq::fuzz::kCfg, &tlq::fuzz::kUnit};
