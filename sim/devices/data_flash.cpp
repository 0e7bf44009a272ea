/*
 * Models the data flash over a mapped file. in_range checks every address. erase and write spend
 * the modelled time per block, bump their counters and apply the chosen faults. Before each block
 * they also ask the power model whether to proceed or to cut power, possibly after half the block.
 * Writes are split at block boundaries, and the whole range must read blank before anything is
 * written.
 */
#include "sim/devices/data_flash.h"

#include <algorithm>
#include <cstring>

#include "sim/core/cpu_time.h"
#include "sim/core/power.h"

namespace sim {

bool DataFlash::attach(const std::string& path) {
    // When the open fails, path_ is left empty, which is how attach reports failure.
    path_ = file_.open(path, kSize, blank_) ? path : std::string();
    return !path_.empty();
}

void DataFlash::power_on() {
    erases_ = 0;
    writes_ = 0;
}

bool DataFlash::in_range(std::uint32_t address, std::uint32_t bytes) const {
    // The checks run in this order so nothing underflows: address >= base keeps offset from
    // wrapping, and bytes <= kSize keeps kSize - bytes unsigned-safe.
    return file_.is_open() && address >= kBaseAddress && bytes <= kSize && offset(address) <= kSize - bytes;
}

int DataFlash::erase(std::uint32_t address, std::uint32_t blocks) {
    // Checking blocks against kBlockCount first keeps blocks * kBlockSize from overflowing.
    if (blocks == 0 || blocks > kBlockCount || address % kBlockSize != 0 ||
        !in_range(address, blocks * kBlockSize)) {
        return kErrorAddress;
    }
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint32_t block = offset(address) / kBlockSize + b;
        std::uint8_t* cells = file_.data() + block * kBlockSize;
        cpu_wait(timing_.erase_per_block);
        ++erases_;
        // The failing block is left unchanged, while the blocks before it in this call stay
        // erased.
        if (static_cast<int>(block) == faults_.fail_erase_block) {
            return kErrorFailed;
        }
        switch (power().before(NvDevice::DataFlash, NvOp::Erase)) {
        case NvDecision::Proceed:
            break;
        case NvDecision::Cut:
            power().power_cut_now();
        case NvDecision::Tear:
            // A torn erase blanks only the first half of the block before the power cut.
            std::memset(cells, blank_, kBlockSize / 2);
            power().power_cut_now();
        }
        std::memset(cells, blank_, kBlockSize);
    }
    return kOk;
}

int DataFlash::write(const void* source, std::uint32_t address, std::uint32_t bytes) {
    if (bytes == 0 || bytes % 4 != 0 || !in_range(address, bytes)) {
        return kErrorAddress;
    }
    const std::uint8_t* target = file_.data() + offset(address);
    // The blank check covers the whole range before any change, and a refused write still costs
    // one block time and one count.
    if (std::any_of(target, target + bytes, [this](std::uint8_t cell) { return cell != blank_; })) {
        cpu_wait(timing_.write_per_block);
        ++writes_;
        return kErrorNotErased;
    }
    const auto* data = static_cast<const std::uint8_t*>(source);
    std::uint32_t done = 0;
    while (done < bytes) {
        const std::uint32_t at = offset(address) + done;
        const std::uint32_t block = at / kBlockSize;
        // Stops each chunk at its block's end; for example, 8 bytes at offset 60 give 4 bytes in
        // block 0, then 4 in block 1.
        const std::uint32_t chunk = std::min(bytes - done, kBlockSize - at % kBlockSize);
        std::uint8_t* cells = file_.data() + at;
        cpu_wait(timing_.write_per_block);
        ++writes_;
        if (static_cast<int>(block) == faults_.fail_write_block) {
            return kErrorFailed;
        }
        switch (power().before(NvDevice::DataFlash, NvOp::Write)) {
        case NvDecision::Proceed:
            break;
        case NvDecision::Cut:
            power().power_cut_now();
        case NvDecision::Tear:
            // A torn write programs only the first half of the chunk before the power cut.
            std::memcpy(cells, data + done, chunk / 2);
            power().power_cut_now();
        }
        std::memcpy(cells, data + done, chunk);
        if (static_cast<int>(block) == faults_.corrupt_write_block) {
            // Flips bit 0 of the chunk's first byte, while the write still reports kOk.
            cells[0] ^= 0x01;
        }
        if (static_cast<int>(block) == faults_.stuck_block) {
            for (std::uint32_t i = 0; i < chunk; ++i) {
                // Clears the masked bits in every byte written to the stuck block.
                cells[i] &= static_cast<std::uint8_t>(~faults_.stuck_low_mask);
            }
        }
        done += chunk;
    }
    return kOk;
}

} // namespace sim
