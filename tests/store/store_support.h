#pragma once
// Shared helpers of the log-store tests: stores on RAM images, deterministic records, and a
// check of a record against what was appended.

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "store/JrwTripleCircular.h"
#include "store/JrwTripleCircularInternal.h"
#include "sim/media/block_device_tap.h"
#include "sim/media/ram_block_device.h"

namespace storetest {

constexpr uint64_t kQualificationBlocks = JRW_TC_QUALIFICATION_MIN_BLOCKS;
constexpr uint64_t kSmallestCardBlocks = JRW_TC_NORMAL_MIN_BLOCKS;

// The store handle is large; tests keep it on the heap.
std::unique_ptr<jrw_tc_store> new_store();

struct Record {
    uint64_t timestamp = 0;
    uint32_t type = 0;
    std::vector<uint8_t> payload;
    bool operator==(const Record&) const = default;
};

// A record whose content depends on the sequence and a salt (so two media generations differ).
Record make_record(uint64_t sequence, uint32_t salt = 0);

jrw_status append(jrw_tc_store* store, const Record& record, uint64_t* sequence = nullptr,
                  jrw_tc_health* health = nullptr);

// Reads a sequence back; true when OK and the content equals `expected`.
bool read_equals(jrw_tc_store* store, uint64_t sequence, const Record& expected,
                 jrw_tc_record* out = nullptr);
Record to_record(const jrw_tc_record& record, const uint8_t* payload);

// Comparable snapshot of what an open rebuilt in RAM.
struct OpenState {
    uint64_t media_generation, next_sequence, oldest_sequence, retirement_generation;
    uint32_t retirement_active_copy;
    std::vector<uint8_t> lanes;   // raw bytes of the lane records
    std::vector<uint8_t> index;   // raw bytes of the range index
    std::vector<uint8_t> retired; // raw bytes of the bitmap
    bool operator==(const OpenState&) const = default;
};
OpenState snapshot(const jrw_tc_store* store);
void PrintTo(const OpenState& state, std::ostream* os);

// Runs a scenario on an overlay of a base image with every write recorded, and rebuilds the
// image as it stood after any number of those writes (optionally with the next one torn).
class WriteRecorder {
  public:
    explicit WriteRecorder(const sim::RamBlockDevice* base) : base_(base), work(base), tap(work.device()) {
        tap.record_writes = true;
    }
    jrw_block_device device() { return tap.device(); }
    size_t count() const { return tap.writes.size(); }
    // The first `writes` writes applied; with `torn_bytes` > 0 the next write's first bytes too.
    std::unique_ptr<sim::RamBlockDevice> image_after(size_t writes, size_t torn_bytes = 0) const;

  private:
    const sim::RamBlockDevice* base_;

  public:
    sim::RamBlockDevice work;
    sim::BlockDeviceTap tap;
};

// Writes a committed record straight into a slot of an image, bypassing the store.
void poke_slot(sim::RamBlockDevice* image, const jrw_tc_store* store, uint32_t lane, uint32_t segment,
               uint32_t slot, uint64_t sequence, const Record& record);

// Opens `image` through a tap that fails every write; returns the status.
jrw_status open_read_only(sim::RamBlockDevice* image, jrw_tc_store* store, uint64_t* writes_tried = nullptr);

// A formatted card on a RAM image behind a tap, so tests can fail writes and count commands.
struct TapCard {
    sim::RamBlockDevice ram;
    sim::BlockDeviceTap tap;
    jrw_block_device device;
    std::unique_ptr<jrw_tc_store> store = new_store();

    explicit TapCard(uint64_t blocks = kSmallestCardBlocks);
    jrw_tc_store* s() { return store.get(); }
    // Appends `count` records.
    void fill(uint64_t count);
    // Appends until `last` is taken, every record by all three lanes.
    void fill_to(uint64_t last);
    uint64_t writes_of_next_append();
    uint64_t block(uint32_t lane, uint32_t segment, uint32_t offset) const {
        return tc_segment_block(store.get(), lane, segment) + offset;
    }
    // An open of the same image into a fresh handle, performing no write.
    std::unique_ptr<jrw_tc_store> reopen();
};

} // namespace storetest
