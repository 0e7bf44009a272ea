// SD card images for boots of the whole firmware: the identity of test cards, a card commissioned
// as the unit commissions one, and the store of an image read back by the store's own reader (as
// a new process would, after the run).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "sdcard/SdCardCommissioning.h"
#include "sim/devices/sd_card.h"
#include "sim/media/file_block_device.h"
#include "sim/media/sd_card_store.h"
#include "store/JrwTripleCircular.h"

namespace tlq::test {

// The identity of the test cards: one manufacturer and product, a serial per card.
inline sim::SdCardProperties sd_card_properties(std::uint32_t serial) {
    return sim::SdCardProperties{sim::SdCid::make(0x03, "SD", "SC16G", 0x80, serial, 2023, 6),
                                 sim::SdCardKind::SdMemory, false};
}

// Formats the image as an empty store and writes the commissioning record, as the unit does; then
// `records` (log records, in their order), as the unit logs them.
inline bool commission_sd_image(const std::string& image, std::uint64_t sectors,
                                const std::vector<S_LogRecord>& records = {}) {
    sim::FileBlockDevice file(image, sectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    std::uint64_t sequence = 0;
    jrw_tc_health health;
    if (JrwTripleCircularFormat(&device, store.get()) != JRW_STATUS_OK ||
        JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK ||
        JrwTripleCircularAppend(store.get(), 300000000u, JRW_COMMISSIONING_RECORD_TYPE,
                                gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH, &sequence,
                                &health) != JRW_STATUS_OK ||
        sequence != 1) {
        return false;
    }
    for (const S_LogRecord& r : records) {
        if (JrwTripleCircularAppend(store.get(), r.JrwTimeStamp, r.Start,
                                    reinterpret_cast<const std::uint8_t*>(&r), sizeof(r), &sequence,
                                    &health) != JRW_STATUS_OK) {
            return false;
        }
    }
    return true;
}

// A record as the store holds it.
using StoredRecord = sim::SdStoredRecord;

// Reads the whole store of a card image, as a new process would after the run. Returns the
// store's open status; the records in `out`.
inline jrw_status read_store(const std::string& image, std::vector<StoredRecord>& out) {
    return sim::read_sd_store_records(image, out);
}

} // namespace tlq::test
