/*
 * Drives the triple-circular log store on a card image from the host. Each function wraps the
 * image in a FileBlockDevice, takes its jrw_block_device, and calls the store's format,
 * qualification open, append or iterator functions on a store held in a unique_ptr. Reading needs
 * the sector count, which comes from inserting the image into a simulated SdCard. Formatting takes
 * the sector count from the caller. No state is kept between calls, so each call opens the image
 * afresh.
 */
#include "sim/media/sd_card_store.h"

#include <memory>

#include "sdcard/SdCardCommissioning.h"
#include "sim/devices/sd_card.h"
#include "sim/media/file_block_device.h"
#include "store/JrwTripleCircular.h"

namespace sim {
namespace {

// The card's sector count, or 0 when the image is not a card image.
std::uint32_t sectors_of(const std::string& image) {
    // A throwaway card model checks that the image is a card image. A failed insert maps to 0,
    // which both readers treat as "not a card".
    SdCard card;
    return card.insert(image) ? card.sector_count() : 0;
}

} // namespace

bool format_sd_store(const std::string& image, std::uint64_t sectors, bool commission,
                     std::uint32_t timestamp, std::string& error) {
    FileBlockDevice file(image, sectors);
    if (!file.ok()) {
        error = "cannot open " + image;
        return false;
    }
    const jrw_block_device device = file.device();
    // The store is held by a unique_ptr, so it is freed on every return path.
    auto store = std::make_unique<jrw_tc_store>();
    jrw_status status = JrwTripleCircularFormat(&device, store.get());
    // Commissioning reopens the freshly formatted store with the qualification open and appends
    // one record. A failure at either step leaves status non-OK and falls through to the error
    // below. The sequence and health outputs of the append are not looked at.
    if (status == JRW_STATUS_OK && commission) {
        std::uint64_t sequence = 0;
        jrw_tc_health health;
        status = JrwTripleCircularOpenQualification(&device, store.get());
        if (status == JRW_STATUS_OK) {
            status = JrwTripleCircularAppend(store.get(), timestamp, JRW_COMMISSIONING_RECORD_TYPE,
                                             gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH,
                                             &sequence, &health);
        }
    }
    // One error path serves format, open and append. The message carries the numeric status of
    // whichever step failed first.
    if (status != JRW_STATUS_OK) {
        error = "format failed with store status " + std::to_string(status);
        return false;
    }
    return true;
}

bool read_sd_store_span(const std::string& image, SdStoreSpan& out) {
    // out is reset first. On a false return or a failed open it therefore holds the default
    // INVALID_ARGUMENT status and zero sequences.
    out = SdStoreSpan{};
    const std::uint32_t sectors = sectors_of(image);
    if (sectors == 0) {
        return false;
    }
    FileBlockDevice file(image, sectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    // A failed open still returns true, because the image was a card image; out.status says why
    // its store could not be opened.
    out.status = JrwTripleCircularOpenQualification(&device, store.get());
    if (out.status == JRW_STATUS_OK) {
        out.oldest_sequence = store->oldest_sequence;
        out.next_sequence = store->next_sequence;
    }
    return true;
}

jrw_status read_sd_store_records(const std::string& image, std::vector<SdStoredRecord>& out) {
    out.clear();
    const std::uint32_t sectors = sectors_of(image);
    if (sectors == 0) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    FileBlockDevice file(image, sectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    const jrw_status status = JrwTripleCircularOpenQualification(&device, store.get());
    if (status != JRW_STATUS_OK) {
        return status;
    }
    auto iterator = std::make_unique<jrw_tc_iterator>();
    JrwTripleCircularIteratorBegin(store.get(), iterator.get());
    // One buffer of the largest payload size is reused for every record. Each record copies only
    // its first payload_length bytes out of it.
    std::vector<std::uint8_t> payload(JRW_TC_RECORD_PAYLOAD_MAX);
    jrw_tc_record record{};
    jrw_status next;
    while ((next = JrwTripleCircularIteratorNext(iterator.get(), &record, payload.data(),
                                                 static_cast<std::uint32_t>(payload.size()))) ==
           JRW_STATUS_OK) {
        out.push_back(SdStoredRecord{
            record.view.sequence, record.view.timestamp, record.view.type,
            std::vector<std::uint8_t>(payload.begin(), payload.begin() + record.view.payload_length)});
    }
    // The iterator ends with JRW_STATUS_END, which counts as success. Any other status stops the
    // loop and is returned, and the records read so far stay in out.
    return next == JRW_STATUS_END ? JRW_STATUS_OK : next;
}

} // namespace sim
