/*
 * Test helpers for the triple-circular log store. They build records from a sequence number,
 * append records and read them back, and take a comparable snapshot of the state an open rebuilt
 * in RAM. They also rebuild and patch RAM block images. WriteRecorder replays recorded writes over
 * a copy of a base image and can tear the next write. TapCard formats a RAM card behind a tap and
 * appends through the store's own next_sequence, so read_equals can recreate any record from its
 * sequence alone.
 */
#include "store_support.h"

#include "vendor/jrw_embedded_log_store/core/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace storetest {

std::unique_ptr<jrw_tc_store> new_store() {
    return std::make_unique<jrw_tc_store>();
}

Record make_record(uint64_t sequence, uint32_t salt) {
    Record r;
    // The multiplications wrap modulo 2^64. For sequence 0 and salt 0, mix is 0: the timestamp is
    // 1000000, the type is 0x45766E74 and the payload is empty.
    uint64_t mix = sequence * 0x9E3779B97F4A7C15ull + salt * 0xBF58476D1CE4E5B9ull;
    r.timestamp = 1000000 + sequence * 60 + salt;
    r.type = 0x45766E74u ^ static_cast<uint32_t>(mix >> 40);
    // Taking the value modulo 97 keeps payloads between 0 and 96 bytes.
    size_t length = static_cast<size_t>((mix >> 20) % 97);
    r.payload.resize(length);
    for (size_t i = 0; i < length; ++i) {
        // Shifting by i % 56 keeps the shift count below 64.
        r.payload[i] = static_cast<uint8_t>((mix >> (i % 56)) + i + salt);
    }
    return r;
}

jrw_status append(jrw_tc_store* store, const Record& record, uint64_t* sequence, jrw_tc_health* health) {
    uint64_t seq = 0;
    jrw_tc_health h = JRW_TC_HEALTH_LOST;
    // The outputs are copied whatever the status; the initial values above are what a caller sees
    // for any output the call leaves unwritten.
    jrw_status status = JrwTripleCircularAppend(store, record.timestamp, record.type, record.payload.data(),
                                                static_cast<uint32_t>(record.payload.size()), &seq, &h);
    if (sequence != nullptr) {
        *sequence = seq;
    }
    if (health != nullptr) {
        *health = h;
    }
    return status;
}

Record to_record(const jrw_tc_record& record, const uint8_t* payload) {
    Record r;
    r.timestamp = record.view.timestamp;
    r.type = record.view.type;
    r.payload.assign(payload, payload + record.view.payload_length);
    return r;
}

// The buffer holds the largest payload a record can have. The returned sequence is checked as
// well, so a record read from another slot does not pass.
bool read_equals(jrw_tc_store* store, uint64_t sequence, const Record& expected, jrw_tc_record* out) {
    jrw_tc_record record{};
    uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
    if (JrwTripleCircularRead(store, sequence, &record, payload, sizeof(payload)) != JRW_STATUS_OK) {
        return false;
    }
    // The record is copied out before the comparison, so callers get it even when the content
    // differs.
    if (out != nullptr) {
        *out = record;
    }
    return record.view.sequence == sequence && to_record(record, payload) == expected;
}

OpenState snapshot(const jrw_tc_store* store) {
    OpenState s{};
    s.media_generation = store->media_generation;
    s.next_sequence = store->next_sequence;
    s.oldest_sequence = store->oldest_sequence;
    s.retirement_generation = store->retirement_generation;
    s.retirement_active_copy = store->retirement_active_copy;
    auto bytes = [](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };
    // Lane records hold padding; compare field by field through a packed copy.
    for (const jrw_tc_lane& l : store->lanes) {
        // Each field is widened to 64 bits: 20 fields make 160 bytes per lane, and PrintTo relies
        // on that layout.
        const uint64_t fields[] = {
            l.first_block,           l.segment_count,           l.active_segment,
            l.active_records,        l.active_generation,       l.active_first_sequence,
            l.retired_segments,      l.oldest_segment,          l.oldest_generation,
            l.oldest_first_sequence, l.active_first_timestamp,  l.active_last_timestamp,
            l.active_min_timestamp,  l.active_max_timestamp,    l.oldest_valid,
            l.active_summary_valid,  l.active_summary_overflow, l.history_segment,
            l.history_generation,    l.history_first_sequence};
        auto b = bytes(fields, sizeof(fields));
        s.lanes.insert(s.lanes.end(), b.begin(), b.end());
    }
    // The index as a set per lane: the order of the entries in the array is not state.
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        std::vector<std::vector<uint8_t>> entries;
        for (const jrw_tc_range_entry& e : store->range_index[lane]) {
            // Entries with no records are not compared.
            if (e.records != 0) {
                entries.push_back(bytes(&e, sizeof(e)));
            }
        }
        std::sort(entries.begin(), entries.end());
        // The marker separates the lanes, so the same entries split differently between lanes give
        // different bytes.
        s.index.push_back(0xEE);
        for (const auto& e : entries) {
            s.index.insert(s.index.end(), e.begin(), e.end());
        }
    }
    s.retired = bytes(store->retired, sizeof(store->retired));
    return s;
}

void PrintTo(const OpenState& s, std::ostream* os) {
    *os << "{generation " << s.media_generation << ", next " << s.next_sequence << ", oldest "
        << s.oldest_sequence << ", retirement " << s.retirement_generation << "/" << s.retirement_active_copy
        << ", lanes";
    // Any trailing partial word is skipped. The " | " marks the start of each 160-byte lane.
    for (size_t i = 0; i + 8 <= s.lanes.size(); i += 8) {
        uint64_t v = 0;
        memcpy(&v, &s.lanes[i], 8);
        *os << (i % (20 * 8) == 0 ? " | " : " ") << v;
    }
    *os << ", index " << s.index.size() << " bytes, hash "
        << std::hash<std::string>{}(std::string(s.index.begin(), s.index.end())) << "}";
}

std::unique_ptr<sim::RamBlockDevice> WriteRecorder::image_after(size_t writes, size_t torn_bytes) const {
    // The base image is copied, so it stays unchanged for later calls. The loop stops at the
    // number of recorded writes.
    auto image = std::make_unique<sim::RamBlockDevice>(base_);
    for (size_t i = 0; i < writes && i < tap.writes.size(); ++i) {
        image->poke(tap.writes[i].block, tap.writes[i].data.data());
    }
    // A torn write lays the first torn_bytes of the new data over the block's old content. For
    // example, 100 on a 512-byte block gives 100 new bytes and 412 old ones.
    if (torn_bytes > 0 && writes < tap.writes.size()) {
        const auto& w = tap.writes[writes];
        std::vector<uint8_t> block(w.data.size());
        image->peek(w.block, block.data());
        memcpy(block.data(), w.data.data(), torn_bytes < block.size() ? torn_bytes : block.size());
        image->poke(w.block, block.data());
    }
    return image;
}

void poke_slot(sim::RamBlockDevice* image, const jrw_tc_store* store, uint32_t lane, uint32_t segment,
               uint32_t slot, uint64_t sequence, const Record& record) {
    uint8_t data[512] = {};
    jrw_record_header_fields header{sequence, record.timestamp, record.type,
                                    static_cast<uint32_t>(record.payload.size()),
                                    jrw_crc32(record.payload.data(), record.payload.size())};
    jrw_record_header_encode(data, &header);
    // The header fills the first 40 bytes, and the payload follows it.
    memcpy(data + 40, record.payload.data(), record.payload.size());
    uint8_t commit[512] = {};
    // The commit carries the CRC of the whole 512-byte data block, including the header and the
    // zero padding.
    jrw_record_commit_fields fields{sequence, jrw_crc32(data, 512), true};
    jrw_record_commit_encode(commit, &fields);
    // The segment's first block is skipped, and each slot takes two blocks: data, then commit.
    // Slot 3 uses offsets 7 and 8.
    uint64_t block = tc_segment_block(store, lane, segment) + 1 + 2ull * slot;
    image->poke(block, data);
    image->poke(block + 1, commit);
}

jrw_status open_read_only(sim::RamBlockDevice* image, jrw_tc_store* store, uint64_t* writes_tried) {
    sim::BlockDeviceTap tap(image->device());
    tap.write_fault = [](uint64_t) { return JRW_STATUS_IO_ERROR; };
    jrw_block_device device = tap.device();
    jrw_status status = JrwTripleCircularOpenQualification(&device, store);
    if (writes_tried != nullptr) {
        *writes_tried = tap.write_calls;
    }
    // Later calls go straight to the image.
    store->device = image->device();
    return status;
}

TapCard::TapCard(uint64_t blocks) : ram(blocks), tap(ram.device()), device(tap.device()) {
    ram.set_block_counting(false);
    jrw_status status = blocks == kQualificationBlocks
                            ? JrwTripleCircularFormatQualification(&device, store.get())
                            : JrwTripleCircularFormat(&device, store.get());
    EXPECT_EQ(status, JRW_STATUS_OK);
}

void TapCard::fill(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        // The record content comes from the sequence it will get, so it can be checked later with
        // make_record.
        ASSERT_EQ(append(s(), make_record(s()->next_sequence)), JRW_STATUS_OK);
    }
}

void TapCard::fill_to(uint64_t last) {
    // The comparison uses <=, so `last` itself is appended.
    while (s()->next_sequence <= last) {
        jrw_tc_health health{};
        ASSERT_EQ(append(s(), make_record(s()->next_sequence), nullptr, &health), JRW_STATUS_OK);
        // A mask of 7 means the record was taken by all three lanes; the failure message names the
        // sequence just appended.
        ASSERT_EQ(s()->last_lane_mask, 7u) << s()->next_sequence - 1;
    }
}

uint64_t TapCard::writes_of_next_append() {
    uint64_t before = tap.write_calls;
    EXPECT_EQ(append(s(), make_record(s()->next_sequence)), JRW_STATUS_OK);
    // The result is the number of write commands issued by this one append.
    return tap.write_calls - before;
}

std::unique_ptr<jrw_tc_store> TapCard::reopen() {
    auto fresh = new_store();
    // After the open, the fresh handle writes straight to the RAM image, not through this card's
    // tap.
    EXPECT_EQ(open_read_only(&ram, fresh.get()), JRW_STATUS_OK);
    return fresh;
}

} // namespace storetest
