// The log store on SD card images, read and written from the host as the unit's store code does
// it: formatting and commissioning a card as the factory leaves it, the span of records a card
// holds, and the records themselves. Used by the card tool and the simulator program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vendor/jrw_embedded_log_store/core/status.h"

namespace sim {

// Formats the triple-circular store over the image's `sectors` and, when `commission` is set,
// writes the commissioning record stamped `timestamp`, as the unit commissions a card. The image
// must exist with that size. False with the store's status in `error`.
bool format_sd_store(const std::string& image, std::uint64_t sectors, bool commission,
                     std::uint32_t timestamp, std::string& error);

// What the store on a card holds: its open status (JRW_STATUS_OK when it has one) and the
// sequences of its oldest record and of the next record it will take (records are numbered from
// 1, so next - 1 records were ever stored).
struct SdStoreSpan {
    jrw_status status = JRW_STATUS_INVALID_ARGUMENT;
    std::uint64_t oldest_sequence = 0;
    std::uint64_t next_sequence = 0;
    std::uint64_t held() const {
        return next_sequence > oldest_sequence ? next_sequence - oldest_sequence : 0;
    }
};
// Opens the store without writing; false when the image is not a card image.
bool read_sd_store_span(const std::string& image, SdStoreSpan& out);

struct SdStoredRecord {
    std::uint64_t sequence = 0;
    std::uint64_t timestamp = 0;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> payload;
};
// Every record the store holds, oldest first; the open or read status (JRW_STATUS_OK).
jrw_status read_sd_store_records(const std::string& image, std::vector<SdStoredRecord>& out);

} // namespace sim
