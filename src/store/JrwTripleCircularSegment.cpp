// Segment header and trailer blocks, record slots and the segment writers.

#include "store/JrwTripleCircularInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"
#include "vendor/jrw_embedded_log_store/core/encoding.h"

namespace {

// Layout shared by a segment's header block (block 0) and its trailer block (the last block). The
// CRC at offset 60 covers bytes 0 to 59. A summary marker of 0 means the block carries no
// timestamp envelope.
constexpr size_t kSegMagic = 0;
constexpr size_t kSegLane = 4;
constexpr size_t kSegSegment = 8;
constexpr size_t kSegSummaryMarker = 12;
constexpr size_t kSegMediaGeneration = 16;
constexpr size_t kSegGeneration = 24;
constexpr size_t kSegFirstSequence = 32;
constexpr size_t kSegFirstTimestamp = 40;
constexpr size_t kSegLastTimestamp = 44;
constexpr size_t kSegCommit = 48;
constexpr size_t kSegMinTimestamp = 52;
constexpr size_t kSegMaxTimestamp = 56;
constexpr size_t kSegCrc = 60;

constexpr uint32_t kTrailerOffset = JRW_TC_SEGMENT_BLOCKS - 1;

// Slot s uses block 1 + 2s for its data and the block after it for its commit. Slot 0 uses blocks
// 1 and 2, and slot 3 uses blocks 7 and 8.
uint64_t data_block(const jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t slot) {
    return tc_segment_block(store, lane, segment) + 1 + 2 * static_cast<uint64_t>(slot);
}

// A decoded block counts only if it names this lane and segment and the mounted card's media
// generation. A block left from another position or another formatting is ignored.
bool names_segment(const jrw_tc_store* store, const jrw_tc_segment_fields* f, uint32_t lane,
                   uint32_t segment) {
    return f->lane == lane && f->segment == segment && f->media_generation == store->media_generation;
}

bool same_envelope(const jrw_tc_segment_fields* a, const jrw_tc_segment_fields* b) {
    return a->first_timestamp == b->first_timestamp && a->last_timestamp == b->last_timestamp &&
           a->min_timestamp == b->min_timestamp && a->max_timestamp == b->max_timestamp;
}

} // namespace

// Zeroing the first JRW_TC_HEADER_BYTES leaves the marker and timestamps at 0 when there is no
// summary. The CRC is taken last, over the 60 bytes before it.
void tc_segment_encode(uint8_t* out, const jrw_tc_segment_fields* fields) {
    tc_zero(out, JRW_TC_HEADER_BYTES);
    jrw_encode_u32_le(out + kSegMagic, JRW_TC_SEGMENT_MAGIC);
    jrw_encode_u32_le(out + kSegLane, fields->lane);
    jrw_encode_u32_le(out + kSegSegment, fields->segment);
    jrw_encode_u64_le(out + kSegMediaGeneration, fields->media_generation);
    jrw_encode_u64_le(out + kSegGeneration, fields->generation);
    jrw_encode_u64_le(out + kSegFirstSequence, fields->first_sequence);
    jrw_encode_u32_le(out + kSegCommit, JRW_TC_COMMITTED);
    if (fields->summary_valid) {
        jrw_encode_u32_le(out + kSegSummaryMarker, JRW_TC_RANGE_ENVELOPE_MAGIC);
        jrw_encode_u32_le(out + kSegFirstTimestamp, fields->first_timestamp);
        jrw_encode_u32_le(out + kSegLastTimestamp, fields->last_timestamp);
        jrw_encode_u32_le(out + kSegMinTimestamp, fields->min_timestamp);
        jrw_encode_u32_le(out + kSegMaxTimestamp, fields->max_timestamp);
    }
    jrw_encode_u32_le(out + kSegCrc, jrw_crc32(out, kSegCrc));
}

// `fields` is written only on success. The marker must be 0 or the envelope magic; any other value
// is refused. An envelope must satisfy min <= first, last <= max. For example, first 10, last 20,
// min 5 and max 25 passes, while min 12 fails because it is above first.
bool tc_segment_decode(const uint8_t* in, jrw_tc_segment_fields* fields) {
    if (jrw_decode_u32_le(in + kSegMagic) != JRW_TC_SEGMENT_MAGIC ||
        jrw_decode_u32_le(in + kSegCommit) != JRW_TC_COMMITTED ||
        jrw_decode_u32_le(in + kSegCrc) != jrw_crc32(in, kSegCrc)) {
        return false;
    }
    uint32_t marker = jrw_decode_u32_le(in + kSegSummaryMarker);
    if (marker != 0 && marker != JRW_TC_RANGE_ENVELOPE_MAGIC) {
        return false;
    }
    jrw_tc_segment_fields f{};
    f.lane = jrw_decode_u32_le(in + kSegLane);
    f.segment = jrw_decode_u32_le(in + kSegSegment);
    f.media_generation = jrw_decode_u64_le(in + kSegMediaGeneration);
    f.generation = jrw_decode_u64_le(in + kSegGeneration);
    f.first_sequence = jrw_decode_u64_le(in + kSegFirstSequence);
    f.summary_valid = marker == JRW_TC_RANGE_ENVELOPE_MAGIC;
    if (f.summary_valid) {
        f.first_timestamp = jrw_decode_u32_le(in + kSegFirstTimestamp);
        f.last_timestamp = jrw_decode_u32_le(in + kSegLastTimestamp);
        f.min_timestamp = jrw_decode_u32_le(in + kSegMinTimestamp);
        f.max_timestamp = jrw_decode_u32_le(in + kSegMaxTimestamp);
        if (f.min_timestamp > f.first_timestamp || f.first_timestamp > f.max_timestamp ||
            f.min_timestamp > f.last_timestamp || f.last_timestamp > f.max_timestamp) {
            return false;
        }
    }
    *fields = f;
    return true;
}

// Needs at least one block. When both share a generation, they must agree on first sequence and
// media generation, and on the envelope if both carry one. Otherwise the higher generation wins.
// On a tie, the trailer wins only if it has an envelope and the header has none. Different
// generations are not cross-checked: a header at 4 beats a trailer at 3.
bool tc_segment_reconcile(const jrw_tc_segment_fields* header, const jrw_tc_segment_fields* trailer,
                          jrw_tc_segment_fields* out) {
    if (header == nullptr && trailer == nullptr) {
        return false;
    }
    if (header != nullptr && trailer != nullptr && header->generation == trailer->generation) {
        if (header->first_sequence != trailer->first_sequence ||
            header->media_generation != trailer->media_generation) {
            return false;
        }
        if (header->summary_valid && trailer->summary_valid && !same_envelope(header, trailer)) {
            return false;
        }
    }
    bool take_trailer =
        header == nullptr ||
        (trailer != nullptr &&
         (trailer->generation > header->generation ||
          (trailer->generation == header->generation && trailer->summary_valid && !header->summary_valid)));
    *out = take_trailer ? *trailer : *header;
    return true;
}

bool tc_read_segment_header(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                            jrw_tc_segment_fields* fields) {
    // Both reads are counted up front, whether or not they succeed. Both pass through
    // store->block, so its contents are overwritten.
    store->read_stats.segment_header_blocks += 2;
    uint64_t first = tc_segment_block(store, lane, segment);
    jrw_tc_segment_fields header{};
    jrw_tc_segment_fields trailer{};
    bool header_ok = tc_read(store, first, store->block) == JRW_STATUS_OK &&
                     tc_segment_decode(store->block, &header) && names_segment(store, &header, lane, segment);
    bool trailer_ok = tc_read(store, first + kTrailerOffset, store->block) == JRW_STATUS_OK &&
                      tc_segment_decode(store->block, &trailer) &&
                      names_segment(store, &trailer, lane, segment);
    return tc_segment_reconcile(header_ok ? &header : nullptr, trailer_ok ? &trailer : nullptr, fields);
}

// Reads the trailer alone and accepts it only with an envelope. The header is not read, so no
// reconciling takes place.
bool tc_read_segment_trailer(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                             jrw_tc_segment_fields* fields) {
    store->read_stats.segment_header_blocks += 1;
    jrw_tc_segment_fields trailer{};
    if (tc_read(store, tc_segment_block(store, lane, segment) + kTrailerOffset, store->block) !=
            JRW_STATUS_OK ||
        !tc_segment_decode(store->block, &trailer) || !names_segment(store, &trailer, lane, segment) ||
        !trailer.summary_valid) {
        return false;
    }
    *fields = trailer;
    return true;
}

namespace {

// Reads one block at the given offset, with no envelope required and no reconciling.
bool read_one_block(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t offset,
                    jrw_tc_segment_fields* fields) {
    store->read_stats.segment_header_blocks += 1;
    jrw_tc_segment_fields decoded{};
    if (tc_read(store, tc_segment_block(store, lane, segment) + offset, store->block) != JRW_STATUS_OK ||
        !tc_segment_decode(store->block, &decoded) || !names_segment(store, &decoded, lane, segment)) {
        return false;
    }
    *fields = decoded;
    return true;
}

} // namespace

bool tc_read_segment_header_block(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                  jrw_tc_segment_fields* fields) {
    return read_one_block(store, lane, segment, 0, fields);
}

bool tc_read_segment_trailer_block(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                   jrw_tc_segment_fields* fields) {
    return read_one_block(store, lane, segment, kTrailerOffset, fields);
}

namespace {

// Checks a data block already in memory; copies the payload when it passes (and a buffer is
// given: a count needs none, and must not disturb the buffers of a read in progress). `data_crc` is the
// CRC of the whole block.
bool check_data(const jrw_tc_store* store, const uint8_t* data, uint64_t sequence, uint8_t* payload,
                uint32_t capacity, jrw_record_header_fields* header) {
    // The sequence must be the expected one. The payload must fit the caller's capacity, the space
    // left in the block after the record header, and JRW_TC_RECORD_PAYLOAD_MAX.
    if (!jrw_record_header_decode(data, header) || header->sequence != sequence ||
        header->payload_length > capacity ||
        header->payload_length > store->geometry.block_size - JRW_RECORD_HEADER_ENCODED_SIZE ||
        header->payload_length > JRW_TC_RECORD_PAYLOAD_MAX) {
        return false;
    }
    const uint8_t* body = data + JRW_RECORD_HEADER_ENCODED_SIZE;
    // An empty payload uses a CRC of 0 without calling jrw_crc32, so its header must store 0.
    uint32_t crc = header->payload_length == 0 ? 0 : jrw_crc32(body, header->payload_length);
    if (crc != header->payload_crc32) {
        return false;
    }
    // The payload is copied only after its CRC passes. A null buffer skips the copy, as record
    // counting does.
    for (uint32_t i = 0; payload != nullptr && i < header->payload_length; ++i) {
        payload[i] = body[i];
    }
    return true;
}

// The commit block must be marked committed, carry the same sequence and carry the CRC of the
// whole data block, tying it to that exact data block.
bool check_commit(const uint8_t* commit, uint64_t sequence, uint32_t data_crc) {
    jrw_record_commit_fields fields{};
    return jrw_record_commit_decode(commit, &fields) && fields.committed && fields.sequence == sequence &&
           fields.data_crc32 == data_crc;
}

void fill_view(jrw_record_view* view, const jrw_record_header_fields* header) {
    view->sequence = header->sequence;
    view->timestamp = header->timestamp;
    view->type = header->type;
    view->payload_length = header->payload_length;
}

} // namespace

// Returns IO_ERROR when a read fails and END when the slot holds no committed record of this
// sequence. The payload may already be copied to the caller when END comes from a failed commit
// check.
jrw_status tc_read_slot(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t slot,
                        uint64_t sequence, jrw_record_view* view, uint8_t* payload, uint32_t capacity) {
    uint64_t block = data_block(store, lane, segment, slot);
    if (tc_read(store, block, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    // Taken before store->block is reused for the commit block, since that read overwrites the
    // data.
    uint32_t data_crc = jrw_crc32(store->block, JRW_TC_BLOCK_SIZE);
    jrw_record_header_fields header{};
    if (!check_data(store, store->block, sequence, payload, capacity, &header)) {
        return JRW_STATUS_END;
    }
    if (tc_read(store, block + 1, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    if (!check_commit(store->block, sequence, data_crc)) {
        return JRW_STATUS_END;
    }
    fill_view(view, &header);
    return JRW_STATUS_OK;
}

// Runs the same checks as tc_read_slot on two blocks already in memory, without any reads.
jrw_status tc_decode_slot(const jrw_tc_store* store, const uint8_t* data, const uint8_t* commit,
                          uint64_t sequence, jrw_record_view* view, uint8_t* payload, uint32_t capacity) {
    uint32_t data_crc = jrw_crc32(data, JRW_TC_BLOCK_SIZE);
    jrw_record_header_fields header{};
    if (!check_data(store, data, sequence, payload, capacity, &header) ||
        !check_commit(commit, sequence, data_crc)) {
        return JRW_STATUS_END;
    }
    fill_view(view, &header);
    return JRW_STATUS_OK;
}

// Opens a segment in three writes, each reported as a boundary. First, slot 0's commit block
// (first + 2) is zeroed. Next the header goes down, then the same bytes as the trailer. A failure
// returns IO_ERROR and leaves whatever had already landed.
jrw_status tc_write_segment_header(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint64_t generation,
                                   uint64_t first_sequence) {
    uint64_t first = tc_segment_block(store, lane, segment);
    tc_zero(store->block, JRW_TC_BLOCK_SIZE);
    if (tc_write(store, first + 2, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    tc_boundary(store, JRW_TC_BOUNDARY_SEGMENT_RECLAIM_INVALIDATED, lane, segment, first + 2, first_sequence);

    const jrw_tc_segment_fields fields = tc_segment_opening(store, lane, segment, generation, first_sequence);
    // Zeroed again because tc_segment_encode clears only the header bytes and the block still
    // holds the earlier write.
    tc_zero(store->block, JRW_TC_BLOCK_SIZE);
    tc_segment_encode(store->block, &fields);
    if (tc_write(store, first, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    tc_boundary(store, JRW_TC_BOUNDARY_SEGMENT_HEADER_DURABLE, lane, segment, first, first_sequence);
    // The trailer gets the same bytes as the header, so until it is sealed both reconcile as the
    // same generation.
    if (tc_write(store, first + kTrailerOffset, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    tc_boundary(store, JRW_TC_BOUNDARY_SEGMENT_SEAL_DURABLE, lane, segment, first + kTrailerOffset,
                first_sequence);
    return JRW_STATUS_OK;
}

jrw_tc_segment_fields tc_active_segment_fields(const jrw_tc_store* store, uint32_t lane) {
    const jrw_tc_lane* l = &store->lanes[lane];
    jrw_tc_segment_fields f =
        tc_segment_opening(store, lane, l->active_segment, l->active_generation, l->active_first_sequence);
    // The envelope is reported only while it is valid and has not overflowed.
    f.summary_valid = l->active_summary_valid && !l->active_summary_overflow;
    if (f.summary_valid) {
        f.first_timestamp = l->active_first_timestamp;
        f.last_timestamp = l->active_last_timestamp;
        f.min_timestamp = l->active_min_timestamp;
        f.max_timestamp = l->active_max_timestamp;
    }
    return f;
}

// Does nothing if no record was written yet, and returns OUT_OF_RANGE without writing if the
// envelope is missing or overflowed. Otherwise it rewrites the trailer with the envelope. On equal
// generations, tc_segment_reconcile prefers a trailer with an envelope over a header without one.
jrw_status tc_seal_active_range_envelope(jrw_tc_store* store, uint32_t lane) {
    jrw_tc_lane* l = &store->lanes[lane];
    if (l->active_records == 0) {
        return JRW_STATUS_OK;
    }
    if (!l->active_summary_valid || l->active_summary_overflow) {
        return JRW_STATUS_OUT_OF_RANGE;
    }
    const jrw_tc_segment_fields fields = tc_active_segment_fields(store, lane);
    // The whole block is zeroed so that no leftover of an earlier block reaches the card.
    tc_zero(store->block, JRW_TC_BLOCK_SIZE);
    tc_segment_encode(store->block, &fields);
    uint64_t block = tc_segment_block(store, lane, l->active_segment) + kTrailerOffset;
    if (tc_write(store, block, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    tc_boundary(store, JRW_TC_BOUNDARY_RANGE_ENVELOPE_DURABLE, lane, l->active_segment, block,
                l->active_first_sequence);
    return JRW_STATUS_OK;
}

// Zeroes the slot's commit block (its data block + 1) and leaves the data block as it is.
jrw_status tc_invalidate_slot_commit(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint32_t slot) {
    tc_zero(store->block, JRW_TC_BLOCK_SIZE);
    if (tc_write(store, data_block(store, lane, segment, slot) + 1, store->block) != JRW_STATUS_OK) {
        return JRW_STATUS_IO_ERROR;
    }
    return JRW_STATUS_OK;
}

// A timestamp above 32 bits drops the envelope and sets overflow. Overflow is sticky: later
// timestamps are ignored until something else resets it. The first timestamp that fits sets first,
// min and max. For example, 30, 10 and 50 give first 30, last 50, min 10 and max 50.
void tc_lane_note_timestamp(jrw_tc_lane* lane, uint64_t timestamp) {
    if (timestamp > 0xFFFFFFFFull) {
        lane->active_summary_valid = false;
        lane->active_summary_overflow = true;
        return;
    }
    if (lane->active_summary_overflow) {
        return;
    }
    uint32_t t = static_cast<uint32_t>(timestamp);
    if (!lane->active_summary_valid) {
        lane->active_first_timestamp = t;
        lane->active_min_timestamp = t;
        lane->active_max_timestamp = t;
        lane->active_summary_valid = true;
    }
    lane->active_last_timestamp = t;
    if (t < lane->active_min_timestamp) {
        lane->active_min_timestamp = t;
    }
    if (t > lane->active_max_timestamp) {
        lane->active_max_timestamp = t;
    }
}

namespace {

// An opening whose header reached the card before a later write of it failed leaves a retired
// segment carrying the generation and first sequence of the segment opened next; that one
// follows it over retired segments only. Returns the last segment of such a run.
uint32_t last_of_opening(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                         jrw_tc_segment_fields* fields) {
    // Walks forward from `segment`, keeping the last segment whose header matches the generation
    // and first sequence. It stops after checking the first segment that is not retired. For
    // example, with 8 segments starting at 2, where 3 and 4 are retired and 5 is not, it checks 3,
    // 4 and 5 and stops.
    const uint32_t count = store->lanes[lane].segment_count;
    uint32_t found = segment;
    for (uint32_t step = 1; step < count; ++step) {
        const uint32_t candidate = (segment + step) % count;
        jrw_tc_segment_fields next{};
        if (tc_read_segment_header(store, lane, candidate, &next) && next.generation == fields->generation &&
            next.first_sequence == fields->first_sequence) {
            found = candidate;
            *fields = next;
        }
        if (!tc_retired(store, lane, candidate)) {
            break;
        }
    }
    return found;
}

} // namespace

bool tc_retired_segment_in_history(const jrw_tc_store* store, uint32_t lane,
                                   const jrw_tc_segment_fields* fields) {
    // In history means a generation between history_generation and active_generation inclusive,
    // and a first sequence no earlier than history_first_sequence.
    const jrw_tc_lane* l = &store->lanes[lane];
    return fields->generation >= l->history_generation && fields->generation <= l->active_generation &&
           fields->first_sequence >= l->history_first_sequence;
}

bool tc_next_history_segment(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint64_t generation,
                             uint64_t first_sequence, uint32_t* next_segment, jrw_tc_segment_fields* next) {
    // Scans the ring forward from segment + 1 and wraps around. The last attempt lands on
    // `segment` itself, which is skipped. The first candidate with both a higher generation and a
    // higher first sequence wins, so the answer is the nearest in ring order, not the lowest
    // generation. A retired candidate counts only if it lies in history, and it is extended
    // through last_of_opening.
    uint32_t count = store->lanes[lane].segment_count;
    for (uint32_t attempt = 1; attempt <= count; ++attempt) {
        uint32_t candidate = (segment + attempt) % count;
        if (candidate == segment % count) {
            continue;
        }
        const bool retired = tc_retired(store, lane, candidate);
        jrw_tc_segment_fields fields{};
        if (!tc_read_segment_header(store, lane, candidate, &fields)) {
            continue;
        }
        if (fields.generation > generation && fields.first_sequence > first_sequence &&
            (!retired || tc_retired_segment_in_history(store, lane, &fields))) {
            *next_segment = retired ? last_of_opening(store, lane, candidate, &fields) : candidate;
            *next = fields;
            return true;
        }
    }
    return false;
}

namespace {

const jrw_tc_range_entry* index_entry(const jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                      uint64_t first_sequence) {
    // Linear scan of the lane's range index; an entry with 0 records counts as free and never
    // matches.
    for (const jrw_tc_range_entry& e : store->range_index[lane]) {
        if (e.records != 0 && e.segment == segment && tc_range_entry_first_sequence(&e) == first_sequence) {
            return &e;
        }
    }
    return nullptr;
}

bool index_has_free_entry(const jrw_tc_store* store, uint32_t lane) {
    for (const jrw_tc_range_entry& e : store->range_index[lane]) {
        if (e.records == 0) {
            return true;
        }
    }
    return false;
}

// Counts committed slots up to `limit` into a scratch lane summary, then copies that envelope into
// `fields`.
uint32_t count_retired(jrw_tc_store* store, uint32_t lane, jrw_tc_segment_fields* fields, uint32_t limit) {
    jrw_tc_lane summary{};
    const uint32_t records =
        tc_count_committed_records(store, lane, fields->segment, fields->first_sequence, limit, &summary);
    fields->summary_valid = summary.active_summary_valid && !summary.active_summary_overflow;
    fields->first_timestamp = summary.active_first_timestamp;
    fields->last_timestamp = summary.active_last_timestamp;
    fields->min_timestamp = summary.active_min_timestamp;
    fields->max_timestamp = summary.active_max_timestamp;
    return records;
}

} // namespace

uint32_t tc_count_and_index_retired(jrw_tc_store* store, uint32_t lane, jrw_tc_segment_fields* fields,
                                    uint32_t limit) {
    const uint32_t records = count_retired(store, lane, fields, limit);
    // Indexes only a segment that holds at least one record and has a valid envelope.
    if (records > 0 && fields->summary_valid) {
        tc_range_index_upsert(store, lane, fields, records);
    }
    return records;
}

uint32_t tc_segment_record_bound(jrw_tc_store* store, uint32_t lane, uint32_t segment, uint64_t generation,
                                 uint64_t first_sequence) {
    const jrw_tc_lane* l = &store->lanes[lane];
    // For the active segment, the in-memory record count is the answer.
    if (segment == l->active_segment && generation == l->active_generation) {
        return l->active_records;
    }
    // The bound starts at records_per_segment and shrinks to the gap before the next history
    // segment. With first sequence 100, the next segment at 140 and 64 per segment, the bound
    // becomes 40. A segment that is not retired returns this bound directly.
    uint32_t bound = store->records_per_segment;
    uint32_t next_segment = 0;
    jrw_tc_segment_fields next{};
    if (tc_next_history_segment(store, lane, segment, generation, first_sequence, &next_segment, &next) &&
        next.first_sequence - first_sequence < bound) {
        bound = static_cast<uint32_t>(next.first_sequence - first_sequence);
    }
    if (!tc_retired(store, lane, segment)) {
        return bound;
    }
    // A retired segment uses its cached index entry, capped by the bound. Without an entry, its
    // slots are counted, and the result is indexed only if a free entry exists.
    const jrw_tc_range_entry* entry = index_entry(store, lane, segment, first_sequence);
    if (entry != nullptr) {
        return entry->records < bound ? entry->records : bound;
    }
    jrw_tc_segment_fields fields = tc_segment_opening(store, lane, segment, generation, first_sequence);
    return index_has_free_entry(store, lane) ? tc_count_and_index_retired(store, lane, &fields, bound)
                                             : count_retired(store, lane, &fields, bound);
}

uint32_t tc_count_committed_records(jrw_tc_store* store, uint32_t lane, uint32_t segment,
                                    uint64_t first_sequence, uint32_t limit, jrw_tc_lane* summary) {
    summary->active_summary_valid = false;
    summary->active_summary_overflow = false;
    summary->active_first_timestamp = summary->active_last_timestamp = 0;
    summary->active_min_timestamp = summary->active_max_timestamp = 0;
    uint32_t records = 0;
    // Counting stops at the first slot that fails, including on a read error, so only the unbroken
    // run from slot 0 is counted. Slot n must hold sequence first_sequence + n. A null payload
    // means nothing is copied.
    while (records < limit) {
        jrw_record_view view{};
        if (tc_read_slot(store, lane, segment, records, first_sequence + records, &view, nullptr,
                         JRW_TC_RECORD_PAYLOAD_MAX) != JRW_STATUS_OK) {
            break;
        }
        // Each counted record's timestamp feeds the scratch summary, which gives the envelope
        // later copied by count_retired.
        tc_lane_note_timestamp(summary, view.timestamp);
        records += 1;
    }
    return records;
}
