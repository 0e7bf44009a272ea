// SD card images for boots of the whole firmware: the identity of test cards, a card commissioned
// as the unit commissions one, and the store of an image read back by the store's own reader (as
// a new process would, after the run).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdcard/SdCardCommissioning.h"
#include "sim/devices/sd_card.h"
#include "sim/media/file_block_device.h"
#include "store/JrwTripleCircular.h"

namespace tlq::test {

// The identity of the test cards: one manufacturer and product, a serial per card.
inline sim::SdCardProperties sd_card_properties(std::uint32_t serial) {
    return sim::SdCardProperties{sim::SdCid::make(0x03, "SD", "SC16G", 0x80, serial, 2023, 6),
                                 sim::SdCardKind::SdMemory, false};
}

// Formats the image as an empty store and writes the commissioning record, as the unit does.
inline bool commission_sd_image(const std::string& image, std::uint64_t sectors) {
    sim::FileBlockDevice file(image, sectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    std::uint64_t sequence = 0;
    jrw_tc_health health;
    return JrwTripleCircularFormat(&device, store.get()) == JRW_STATUS_OK &&
           JrwTripleCircularOpenQualification(&device, store.get()) == JRW_STATUS_OK &&
           JrwTripleCircularAppend(store.get(), 300000000u, JRW_COMMISSIONING_RECORD_TYPE,
                                   gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH, &sequence,
                                   &health) == JRW_STATUS_OK &&
           sequence == 1;
}

// A record as the store holds it.
struct StoredRecord {
    std::uint64_t sequence;
    std::uint64_t timestamp;
    std::uint32_t type;
    std::vector<std::uint8_t> payload;
};

// Reads the whole store of a card image, as a new process would after the run. Returns the
// store's open status; the records in `out`.
inline jrw_status read_store(const std::string& image, std::vector<StoredRecord>& out) {
    out.clear();
    sim::SdCard card;
    if (!card.insert(image)) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    const std::uint32_t sectors = card.sector_count();
    card.remove();
    sim::FileBlockDevice file(image, sectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    const jrw_status status = JrwTripleCircularOpenQualification(&device, store.get());
    if (status != JRW_STATUS_OK) {
        return status;
    }
    auto iterator = std::make_unique<jrw_tc_iterator>();
    JrwTripleCircularIteratorBegin(store.get(), iterator.get());
    std::vector<std::uint8_t> payload(JRW_TC_RECORD_PAYLOAD_MAX);
    jrw_tc_record record{};
    jrw_status next;
    while ((next = JrwTripleCircularIteratorNext(iterator.get(), &record, payload.data(),
                                                 static_cast<std::uint32_t>(payload.size()))) ==
           JRW_STATUS_OK) {
        out.push_back(StoredRecord{
            record.view.sequence, record.view.timestamp, record.view.type,
            std::vector<std::uint8_t>(payload.begin(), payload.begin() + record.view.payload_length)});
    }
    return next == JRW_STATUS_END ? JRW_STATUS_OK : next;
}

} // namespace tlq::test
