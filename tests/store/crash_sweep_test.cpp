// Power-cut sweep: every block write of a scenario is recorded, and the card is cut after every
// write and in the middle of every write.
//
// Cut points of each write: before it (the prefix of the writes before it) and torn: its first t
// bytes landed, for t at every 64-byte boundary of the block and, in commit, segment, superblock
// and retirement header blocks, at the end of every field, the rest of the block left as it was,
// as erased bytes (0xFF) or as garbage. Identical images count once. Scenarios also hold writes
// that report a failure after part of them landed, and cuts during the recovery after a cut:
// the append that follows a recovery is cut again after each of its writes and torn in each.
//
// Checked at every cut: the open succeeds (except inside a format, before its first superblock
// write) and writes nothing; a second open rebuilds the same state; the next sequence lies
// between the last acknowledged one + 1 and the one in flight + 1; the full iteration, the ranged
// iteration in both modes and single reads return strictly increasing sequences with exactly the
// content appended, agree with each other, and report lane masks between the lanes that must
// hold each record and those that may (a lane must hold a record whose final commit landed
// whole while no segment holding it or a newer record was reopened in that lane since; see
// crash_ledger.h): so every acknowledged record a lane still holds comes back; the range plan
// covers every record returned and counts gaps only where nothing was returned; an append after
// recovery takes a new sequence and reads back, and what a lane must hold stays readable.
//
// TLQ_CRASH_SWEEP selects the cut points: unset, a fixed sample of about one in 24 (what CI
// runs); "full", every one (scripts/crash-sweep.sh); a number n, one in n.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "crash_ledger.h"
#include "store_support.h"

using namespace storetest;

namespace {

// ---- Sampling -----------------------------------------------------------------------------------

constexpr uint32_t kCiStride = 24;
// Of the cuts checked, one in this many has its recovery cut again: in the full sweep, and in a
// sample.
constexpr uint32_t kFullSecondCutStride = 4;
constexpr uint32_t kSampleSecondCutStride = 32;

uint32_t sweep_stride() {
    const char* env = std::getenv("TLQ_CRASH_SWEEP");
    if (env == nullptr || *env == '\0') {
        return kCiStride;
    }
    if (std::string(env) == "full") {
        return 1;
    }
    const long n = std::strtol(env, nullptr, 10);
    return n > 0 ? static_cast<uint32_t>(n) : kCiStride;
}

uint32_t mix(uint64_t a, uint64_t b) {
    uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<uint32_t>(x);
}

// ---- Tear points --------------------------------------------------------------------------------

enum class Fill { Old, Erased, Garbage };
constexpr Fill kFills[] = {Fill::Old, Fill::Erased, Fill::Garbage};

void add_boundaries(std::vector<uint32_t>* points) {
    for (uint32_t t = 64; t < JRW_TC_BLOCK_SIZE; t += 64) {
        points->push_back(t);
    }
}

// The ends of the fields of the block kinds whose fields are checked one by one.
std::vector<uint32_t> tear_points(const jrw_tc_store* s, const Ledger& layout, uint64_t block) {
    std::vector<uint32_t> points;
    add_boundaries(&points);
    const uint64_t n = s->geometry.block_count;
    const Ledger::Place place = layout.locate(block);
    if (block == 0 || block == n - 1) {
        for (uint32_t t : {4, 6, 8, 12, 16, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64}) {
            points.push_back(t);
        }
    } else if (block == tc_retirement_copy_block(s, 0) || block == tc_retirement_copy_block(s, 1)) {
        for (uint32_t t : {4, 8, 12, 16, 24, 32}) {
            points.push_back(t);
        }
        for (uint32_t t = 36; t <= 80; t += 4) {
            points.push_back(t);
        }
        for (uint32_t t : {84, 88, 96}) {
            points.push_back(t);
        }
        for (uint32_t lane = 0; lane < 3; ++lane) {
            for (uint32_t end : {4, 8, 16, 24, 32, 40}) {
                points.push_back(96 + 40 * lane + end);
            }
        }
        points.push_back(220);
    } else if (place.lane >= 0 && (place.offset == 0 || place.offset == JRW_TC_SEGMENT_BLOCKS - 1)) {
        for (uint32_t t : {4, 8, 12, 16, 24, 32, 40, 44, 48, 52, 56, 60, 64}) {
            points.push_back(t);
        }
    } else if (place.lane >= 0 && place.offset % 2 == 0) {
        for (uint32_t t : {8, 16, 20, 24, 28, 32}) {
            points.push_back(t);
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

void tear(std::vector<uint8_t>* block, const std::vector<uint8_t>& written, uint32_t t, Fill fill,
          uint64_t seed) {
    std::copy(written.begin(), written.begin() + t, block->begin());
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = t; i < block->size(); ++i) {
        if (fill == Fill::Erased) {
            (*block)[i] = 0xFF;
        } else if (fill == Fill::Garbage) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            (*block)[i] = static_cast<uint8_t>(x >> 24);
        }
    }
}

// ---- What was appended --------------------------------------------------------------------------

constexpr uint32_t kNoSalt = 0xFFFFFFFFu;
constexpr uint32_t kRecoverySalt = 77;

struct Model {
    std::vector<uint32_t> salt;     // per sequence handed out: the salt of its content
    std::vector<size_t> acked_at;   // writes on the card when its append returned OK
    std::vector<size_t> started_at; // writes on the card when its append began
    void note(uint64_t q, uint32_t s, size_t started) {
        if (salt.size() <= q) {
            salt.resize(q + 1024, kNoSalt);
            acked_at.resize(q + 1024, SIZE_MAX);
            started_at.resize(q + 1024, SIZE_MAX);
        }
        salt[q] = s;
        started_at[q] = started;
    }
    bool appended(uint64_t q) const { return q < salt.size() && salt[q] != kNoSalt; }
};

// ---- Scenario runner ----------------------------------------------------------------------------

struct Options {
    uint64_t blocks;
    uint64_t setup_records = 0;   // appended before recording starts
    uint32_t usable_segments = 0; // per lane, 0: all; the others retired before the setup
    bool windowed = false;        // a card too large to iterate whole at every cut
};

class Runner {
  public:
    explicit Runner(const Options& o) : options(o), base(o.blocks) {
        base.set_block_counting(false);
        sim::BlockDeviceTap setup_tap(base.device());
        jrw_block_device device = setup_tap.device();
        qualification = o.blocks == kQualificationBlocks;
        // Formatted twice: the first lays out the ledger, which then sees the second's writes.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(qualification ? JrwTripleCircularFormatQualification(&device, store.get())
                                    : JrwTripleCircularFormat(&device, store.get()),
                      JRW_STATUS_OK);
            if (pass == 0) {
                old_ledger = Ledger(store.get());
                setup_tap.observer = [this](const sim::BlockDeviceTap::Write& w) { old_ledger.apply(w); };
            }
        }
        for (uint32_t lane = 0; o.usable_segments != 0 && lane < 3; ++lane) {
            for (uint32_t segment = o.usable_segments; segment < store->lanes[lane].segment_count;
                 ++segment) {
                EXPECT_EQ(tc_retire(store.get(), lane, segment), JRW_STATUS_OK);
            }
        }
        for (uint64_t i = 0; i < o.setup_records; ++i) {
            const uint64_t q = store->next_sequence;
            old.note(q, 0, 0);
            if (storetest::append(store.get(), make_record(q)) == JRW_STATUS_OK) {
                old.acked_at[q] = 0;
            }
        }
        rec = std::make_unique<WriteRecorder>(&base);
        rec->work.set_block_counting(false);
        jrw_block_device recorded = rec->device();
        EXPECT_EQ(JrwTripleCircularOpenQualification(&recorded, store.get()), JRW_STATUS_OK);
        now = &old;
    }

    void append(uint32_t salt = 0) {
        const uint64_t q = store->next_sequence;
        now->note(q, salt, rec->count());
        if (storetest::append(store.get(), make_record(q, salt)) == JRW_STATUS_OK) {
            now->acked_at[q] = rec->count();
        }
    }
    void appends(int count) {
        for (int i = 0; i < count; ++i) {
            append(now == &fresh ? 1 : 0);
        }
    }

    // Fails every write to the given blocks while `action` runs; with `landed` > 0 each failing
    // write still lands its first `landed` bytes.
    void with_failing(std::set<uint64_t> blocks, const std::function<void()>& action, size_t landed = 0) {
        rec->tap.write_fault = [blocks](uint64_t b) {
            return blocks.count(b) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
        };
        if (landed > 0) {
            rec->tap.landing = [blocks, landed](uint64_t b) { return blocks.count(b) ? landed : size_t{0}; };
        }
        action();
        rec->tap.write_fault = nullptr;
        rec->tap.landing = nullptr;
    }
    void with_retirement_area_failing(const std::function<void()>& action) {
        const uint64_t area = tc_retirement_copy_block(store.get(), 0);
        const uint64_t end = store->geometry.block_count - 1;
        rec->tap.write_fault = [area, end](uint64_t b) {
            return b >= area && b < end ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
        };
        action();
        rec->tap.write_fault = nullptr;
    }

    uint64_t block(uint32_t lane, uint32_t segment, uint32_t offset) const {
        return tc_segment_block(store.get(), lane, segment) + offset;
    }
    uint64_t slot_data(uint32_t lane, uint32_t segment, uint32_t slot) const {
        return block(lane, segment, 1 + 2 * slot);
    }
    uint64_t active_slot_data(uint32_t lane, uint32_t ahead = 0) const {
        const jrw_tc_lane& l = store->lanes[lane];
        return slot_data(lane, l.active_segment, l.active_records + ahead);
    }

    void reformat() {
        format_started = rec->count();
        jrw_block_device recorded = rec->device();
        ASSERT_EQ(JrwTripleCircularFormatQualification(&recorded, store.get()), JRW_STATUS_OK);
        // Block 0 is the second-last write of a format.
        superblock_write = rec->count() - 2;
        ASSERT_EQ(rec->tap.writes[superblock_write].block, 0u);
        now = &fresh;
    }

    Options options;
    sim::RamBlockDevice base;
    std::unique_ptr<jrw_tc_store> store = new_store();
    std::unique_ptr<WriteRecorder> rec;
    Ledger old_ledger; // the base image's writes
    bool qualification = false;
    Model old;
    Model fresh;
    Model* now;
    size_t format_started = SIZE_MAX;
    size_t superblock_write = SIZE_MAX;
};

// ---- Checks at a cut ----------------------------------------------------------------------------

struct Stats {
    size_t cuts = 0;        // distinct cut images checked
    size_t second_cuts = 0; // of them, cuts during a recovery
    size_t opened = 0;
    size_t writes = 0;
};

// What the card held at a cut.
struct View {
    const Model* model;
    const Ledger* ledger;
    const Ledger::Pending* pending; // the write torn at the cut, or none
    uint64_t last_acked;
    uint64_t in_flight;
    uint64_t extra_sequence = 0; // a recovery append's record, not in the model
};

struct Seen {
    uint32_t mask;
    jrw_tc_health health;
};

class Checker {
  public:
    explicit Checker(const Runner& r) : run(r) {}

    void sweep(size_t first, size_t end, uint32_t stride, uint32_t salt) {
        const auto& writes = run.rec->tap.writes;
        sim::RamBlockDevice image(&run.base);
        image.set_block_counting(false);
        Ledger old_ledger = run.old_ledger;
        Ledger new_ledger(run.store.get());
        stats.writes = writes.size();
        for (size_t k = 0; k < end && k <= writes.size(); ++k) {
            if (k >= first) {
                cut_at(&image, k, old_ledger, new_ledger, stride, salt);
                if (testing::Test::HasFailure()) {
                    return;
                }
            }
            if (k == writes.size()) {
                break;
            }
            image.poke(writes[k].block, writes[k].data.data());
            (k >= run.format_started ? new_ledger : old_ledger).apply(writes[k]);
        }
    }

    Stats stats;

  private:
    bool in_format(size_t k) const { return k >= run.format_started && k <= run.superblock_write; }
    bool after_format(size_t k) const { return run.superblock_write != SIZE_MAX && k > run.superblock_write; }

    void cut_at(sim::RamBlockDevice* image, size_t k, const Ledger& old_ledger, const Ledger& new_ledger,
                uint32_t stride, uint32_t salt) {
        const auto& writes = run.rec->tap.writes;
        const bool fresh = after_format(k);
        const Model& m = fresh ? run.fresh : run.old;
        const Ledger& ledger = fresh ? new_ledger : old_ledger;
        View view{&m, &ledger, nullptr, 0, 0};
        for (uint64_t q = 1; q < m.salt.size(); ++q) {
            if (!m.appended(q)) {
                continue;
            }
            if (m.started_at[q] <= k && (!fresh || m.started_at[q] >= run.superblock_write)) {
                view.in_flight = q;
            }
            if (m.acked_at[q] <= k) {
                view.last_acked = q;
            }
        }
        uint32_t variant = 0;
        const uint32_t second = stride == 1 ? kFullSecondCutStride : kSampleSecondCutStride;
        if (mix(k * 1000 + variant, salt) % stride == 0) {
            check(image, k, view, mix(k, salt + 1) % second == 0);
        }
        if (k == writes.size() || testing::Test::HasFailure()) {
            return;
        }
        // The same cut with write k torn.
        const auto& w = writes[k];
        std::vector<uint8_t> old_block(JRW_TC_BLOCK_SIZE);
        image->peek(w.block, old_block.data());
        std::unordered_set<std::string> images;
        images.insert(std::string(old_block.begin(), old_block.end()));
        images.insert(std::string(w.data.begin(), w.data.end()));
        const Ledger::Pending pending{w.block, w.data.data()};
        View torn_view = view;
        torn_view.pending = &pending;
        for (uint32_t t : tear_points(run.store.get(), old_ledger, w.block)) {
            for (Fill fill : kFills) {
                ++variant;
                std::vector<uint8_t> block = old_block;
                tear(&block, w.data, t, fill, k * 4096 + t);
                if (!images.insert(std::string(block.begin(), block.end())).second) {
                    continue;
                }
                if (mix(k * 1000 + variant, salt) % stride != 0) {
                    continue;
                }
                sim::RamBlockDevice torn(image);
                torn.set_block_counting(false);
                torn.poke(w.block, block.data());
                SCOPED_TRACE(testing::Message() << "write " << k << " (block " << w.block << ") torn after "
                                                << t << " bytes, the rest "
                                                << (fill == Fill::Old      ? "old"
                                                    : fill == Fill::Erased ? "erased"
                                                                           : "garbage"));
                check(&torn, k, torn_view, mix(k * 1000 + variant, salt + 1) % second == 0);
                if (testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    }

    Record content(const View& v, uint64_t q) const {
        if (v.extra_sequence != 0 && q == v.extra_sequence) {
            return make_record(q, kRecoverySalt);
        }
        return make_record(q, v.model->salt[q]);
    }
    bool known(const View& v, uint64_t q) const {
        return (v.extra_sequence != 0 && q == v.extra_sequence) || v.model->appended(q);
    }

    // The cut's image holds the first k recorded writes (and maybe part of write k).
    void check(sim::RamBlockDevice* image, size_t k, const View& view, bool cut_recovery) {
        SCOPED_TRACE(testing::Message() << "cut after " << k << " writes");
        stats.cuts += 1;
        auto s = new_store();
        uint64_t writes_tried = 0;
        const jrw_status status = open_read_only(image, s.get(), &writes_tried);
        ASSERT_EQ(writes_tried, 0u) << "the open wrote";
        if (in_format(k) && k > run.format_started) {
            if (status == JRW_STATUS_OK && k <= run.superblock_write) {
                expect_only_old(s.get());
            }
            return;
        }
        ASSERT_EQ(status, JRW_STATUS_OK);
        stats.opened += 1;
        auto again = new_store();
        ASSERT_EQ(open_read_only(image, again.get()), JRW_STATUS_OK);
        ASSERT_EQ(snapshot(again.get()), snapshot(s.get()));
        check_opened(s.get(), view);
        if (testing::Test::HasFailure()) {
            return;
        }
        recover(image, s.get(), view, cut_recovery);
    }

    // Content, order, lane masks and agreement of every view of the records, and the plan.
    void check_opened(jrw_tc_store* s, const View& v) {
        ASSERT_GE(s->next_sequence, v.last_acked + 1);
        ASSERT_LE(s->next_sequence, v.in_flight + 1);
        const uint64_t end = s->next_sequence;
        const uint64_t visible = JrwTripleCircularVisibleFirstSequence(s);
        const bool windowed = run.options.windowed;
        const uint64_t lo =
            windowed ? std::max<uint64_t>(visible, end > 2100 ? end - 2100 : 1) : s->oldest_sequence;

        std::map<uint64_t, Seen> seen;
        if (!windowed) {
            jrw_tc_iterator it{};
            JrwTripleCircularIteratorBegin(s, &it);
            collect(&it, v, false, &seen);
            if (!seen.empty()) {
                ASSERT_LE(s->oldest_sequence, seen.begin()->first);
            }
        }
        for (bool primary : {false, true}) {
            SCOPED_TRACE(primary ? "ranged, validated primary" : "ranged");
            const uint64_t first = std::max(lo, visible);
            jrw_tc_iterator it{};
            const jrw_status begin =
                primary ? JrwTripleCircularIteratorBeginRangeValidatedPrimary(s, &it, first, end)
                        : JrwTripleCircularIteratorBeginRange(s, &it, first, end);
            if (begin == JRW_STATUS_CORRUPT) {
                // No lane's index reaches the range: only when no lane must hold a record in it.
                for (uint64_t q = first; q < end; ++q) {
                    ASSERT_EQ(v.ledger->lower(q, v.pending), 0u) << q;
                }
                continue;
            }
            ASSERT_EQ(begin, JRW_STATUS_OK);
            std::map<uint64_t, Seen> ranged;
            collect(&it, v, primary, &ranged);
            if (windowed && !primary) {
                seen = ranged;
            }
            std::set<uint64_t> expected;
            for (const auto& [q, x] : seen) {
                if (q >= first) {
                    expected.insert(q);
                }
            }
            std::set<uint64_t> got;
            for (const auto& [q, x] : ranged) {
                got.insert(q);
                if (!primary) {
                    ASSERT_EQ(x.mask, seen.at(q).mask) << q;
                } else {
                    ASSERT_EQ(x.mask & ~seen.at(q).mask, 0u) << q;
                }
            }
            ASSERT_EQ(got, expected);
        }
        // Every record a lane must hold comes back, with at least those lanes.
        for (uint64_t q = windowed ? lo : 1; q < end; ++q) {
            const uint32_t must = v.ledger->lower(q, v.pending);
            if (must != 0) {
                ASSERT_TRUE(seen.count(q)) << "record " << q << " lost (lanes " << must << " hold it)";
            }
        }
        // Single reads agree: the newest and the oldest sequences, and a few between. (A read
        // outside the active segments may read every segment header of a lane.)
        std::set<uint64_t> reads;
        for (uint64_t q = end > 8 ? end - 8 : 1; q <= end; ++q) {
            reads.insert(q);
        }
        for (uint64_t q = s->oldest_sequence; q < s->oldest_sequence + 6 && q < end; ++q) {
            reads.insert(q);
        }
        for (uint64_t q = lo; q < end; q += std::max<uint64_t>(1, (end - lo) / 4)) {
            reads.insert(q);
        }
        for (uint64_t q : reads) {
            jrw_tc_record record{};
            uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
            const jrw_status read = JrwTripleCircularRead(s, q, &record, payload, sizeof(payload));
            if (q >= lo) {
                ASSERT_EQ(read == JRW_STATUS_OK, seen.count(q) == 1) << "single read of " << q;
            }
            if (read == JRW_STATUS_OK) {
                ASSERT_TRUE(known(v, q)) << q;
                ASSERT_EQ(to_record(record, payload), content(v, q)) << q;
                expect_mask(v, q, record.valid_lane_mask, record.health);
                if (seen.count(q)) {
                    ASSERT_EQ(record.valid_lane_mask, seen.at(q).mask) << q;
                }
            } else {
                ASSERT_EQ(read, JRW_STATUS_END);
                ASSERT_EQ(v.ledger->lower(q, v.pending), 0u) << "single read lost " << q;
            }
        }
        check_plan(s, v, seen, lo);
    }

    void collect(jrw_tc_iterator* it, const View& v, bool primary, std::map<uint64_t, Seen>* out) {
        jrw_tc_record record{};
        uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
        uint64_t last = 0;
        while (JrwTripleCircularIteratorNext(it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            const uint64_t q = record.view.sequence;
            ASSERT_GT(q, last);
            last = q;
            ASSERT_TRUE(known(v, q)) << "sequence " << q << " was never appended";
            ASSERT_EQ(to_record(record, payload), content(v, q)) << "sequence " << q;
            if (primary) {
                ASSERT_EQ(record.valid_lane_mask & ~v.ledger->upper(q, v.pending), 0u) << q;
            } else {
                expect_mask(v, q, record.valid_lane_mask, record.health);
            }
            (*out)[q] = Seen{record.valid_lane_mask, record.health};
        }
    }

    void expect_mask(const View& v, uint64_t q, uint32_t mask, jrw_tc_health health) {
        const uint32_t may = v.ledger->upper(q, v.pending);
        const uint32_t must = v.ledger->lower(q, v.pending);
        ASSERT_EQ(mask & ~may, 0u) << "sequence " << q << ": lanes " << mask << " reported, at most " << may;
        ASSERT_EQ(must & ~mask, 0u) << "sequence " << q << ": lanes " << mask << " reported, at least "
                                    << must;
        ASSERT_EQ(health, __builtin_popcount(mask) >= 2 ? JRW_TC_HEALTH_HEALTHY : JRW_TC_HEALTH_DEGRADED)
            << q;
    }

    void check_plan(jrw_tc_store* s, const View& v, const std::map<uint64_t, Seen>& seen, uint64_t lo) {
        jrw_tc_range_plan plan{};
        ASSERT_EQ(JrwTripleCircularPlanRange(s, 0, 0xFFFFFFFFu, &plan), JRW_STATUS_OK);
        ASSERT_EQ(plan.snapshot_end_sequence, s->next_sequence);
        ASSERT_EQ(plan.visible_first_sequence, JrwTripleCircularVisibleFirstSequence(s));
        uint64_t missing = 0;
        for (uint64_t q = std::max(lo, plan.visible_first_sequence); q < s->next_sequence; ++q) {
            if (seen.count(q)) {
                ASSERT_GE(q, plan.proof_first_sequence) << "the plan misses " << q;
                ASSERT_LT(q, plan.proof_end_sequence) << "the plan misses " << q;
            } else {
                missing += 1;
            }
        }
        if (!run.options.windowed) {
            ASSERT_LE(plan.snapshot_gaps, missing);
        }
        if (plan.first_gap_sequence != 0) {
            ASSERT_EQ(seen.count(plan.first_gap_sequence), 0u) << "a gap at a record that is there";
        }
        // An interval of one record's time: its proof span holds that record.
        if (!seen.empty()) {
            auto middle = seen.begin();
            std::advance(middle, static_cast<long>(seen.size() / 2));
            const uint64_t q = middle->first;
            if (q >= plan.visible_first_sequence) {
                const uint32_t t = static_cast<uint32_t>(content(v, q).timestamp);
                ASSERT_EQ(JrwTripleCircularPlanRange(s, t, t, &plan), JRW_STATUS_OK);
                ASSERT_LE(plan.proof_first_sequence, q);
                ASSERT_GT(plan.proof_end_sequence, q);
                ASSERT_LE(plan.requested_range_gaps, plan.snapshot_gaps);
            }
        }
    }

    // Recovery goes on: an append takes the next sequence and reads back, and what a lane must
    // hold stays readable. Its writes are cut again when asked.
    void recover(sim::RamBlockDevice* image, jrw_tc_store* s, const View& v, bool cut_recovery) {
        sim::RamBlockDevice after(image);
        after.set_block_counting(false);
        sim::BlockDeviceTap tap(after.device());
        tap.record_writes = true;
        s->device = tap.device();
        const uint64_t next = s->next_sequence;
        uint64_t q = 0;
        ASSERT_EQ(storetest::append(s, make_record(next, kRecoverySalt), &q), JRW_STATUS_OK);
        ASSERT_EQ(q, next);
        ASSERT_TRUE(read_equals(s, q, make_record(next, kRecoverySalt)));
        Ledger ledger = *v.ledger;
        if (v.pending != nullptr) {
            ledger.apply(v.pending->block, v.pending->data, false);
        }
        for (const auto& w : tap.writes) {
            ledger.apply(w);
        }
        if (v.last_acked != 0 && ledger.lower(v.last_acked) != 0) {
            ASSERT_TRUE(read_equals(s, v.last_acked, content(v, v.last_acked)));
        }
        if (!cut_recovery) {
            return;
        }
        // A second cut, during the recovery: after each of its writes, and each write torn.
        Ledger partial = *v.ledger;
        if (v.pending != nullptr) {
            partial.apply(v.pending->block, v.pending->data, false);
        }
        sim::RamBlockDevice second(image);
        second.set_block_counting(false);
        View sv = v;
        sv.pending = nullptr;
        sv.in_flight = next;
        sv.extra_sequence = next;
        for (size_t j = 0; j <= tap.writes.size() && !testing::Test::HasFailure(); ++j) {
            SCOPED_TRACE(testing::Message() << "second cut after " << j << " writes of the recovery");
            sv.ledger = &partial;
            check_second(&second, sv);
            if (j == tap.writes.size()) {
                break;
            }
            const auto& w = tap.writes[j];
            sim::RamBlockDevice torn(&second);
            torn.set_block_counting(false);
            std::vector<uint8_t> block(JRW_TC_BLOCK_SIZE);
            torn.peek(w.block, block.data());
            tear(&block, w.data, 256, Fill::Garbage, j);
            torn.poke(w.block, block.data());
            const Ledger::Pending pending{w.block, w.data.data()};
            View tv = sv;
            tv.pending = &pending;
            check_second(&torn, tv);
            second.poke(w.block, w.data.data());
            partial.apply(w);
        }
    }

    void check_second(sim::RamBlockDevice* image, const View& v) {
        stats.cuts += 1;
        stats.second_cuts += 1;
        auto s = new_store();
        uint64_t writes_tried = 0;
        ASSERT_EQ(open_read_only(image, s.get(), &writes_tried), JRW_STATUS_OK);
        ASSERT_EQ(writes_tried, 0u);
        stats.opened += 1;
        check_opened(s.get(), v);
    }

    // Inside a format, whatever still opens is the old media: only its records may come back.
    void expect_only_old(jrw_tc_store* s) {
        jrw_tc_iterator it{};
        JrwTripleCircularIteratorBegin(s, &it);
        jrw_tc_record record{};
        uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
        int steps = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK &&
               ++steps < 5000) {
            ASSERT_TRUE(run.old.appended(record.view.sequence)) << record.view.sequence;
            ASSERT_EQ(to_record(record, payload),
                      make_record(record.view.sequence, run.old.salt[record.view.sequence]));
        }
    }

    const Runner& run;
};

// ---- Scenarios ----------------------------------------------------------------------------------

struct Scenario {
    const char* name;
    Options options;
    std::function<void(Runner&)> actions;
    size_t parts = 1; // the cuts are checked in this many test cases
};

const Scenario kScenarios[] = {
    // Slot writes of a normal card from the format on: invalidation, data, prepared, final.
    {"SlotWrites", {kSmallestCardBlocks}, [](Runner& r) { r.appends(60); }, 2},
    // Segment changes: seal, open, retirement commit, on the qualification layout.
    {"SegmentChange", {kQualificationBlocks, 5}, [](Runner& r) { r.appends(24); }, 2},
    // Lanes wrapping again and again, reclaiming their oldest segment.
    {"WrapWithReclaim", {kQualificationBlocks}, [](Runner& r) { r.appends(120); }, 4},
    // A realistic lap: 150 segments per lane (more than the range index holds), the lanes seal
    // their last segment and reclaim the oldest one, segment 0.
    {"LapOfAHundredAndFiftySegments",
     {22 + 150 * 6144ull, 150 * 1023 - 12, 0, true},
     [](Runner& r) { r.appends(30); },
     4},
    // A lap on four usable segments of the smallest card, the others retired.
    {"LapOverFourUsableSegments",
     {kSmallestCardBlocks, 4 * 1023 - 6, 4},
     [](Runner& r) { r.appends(14); },
     2},
    // Write failures in one lane: the failure path retires the active segment and advances.
    {"FailurePathRetirement",
     {kQualificationBlocks, 3},
     [](Runner& r) {
         r.with_failing({r.slot_data(0, 0, 3)}, [&] { r.append(); }); // lane 0, data of sequence 4
         r.appends(12);
         r.with_failing({r.active_slot_data(1) + 1}, [&] { r.append(); }); // lane 1, prepared commit
         r.appends(12);
         r.with_failing({r.active_slot_data(0, 1) + 1},
                        [&] { r.append(); }); // lane 0, next-slot invalidation
         r.appends(10);
     },
     3},
    // Writes that fail but land: a final commit landing whole, a data block and a segment header
    // landing their first half, a retirement header landing whole.
    {"FailedWritesThatLand",
     {kQualificationBlocks, 2},
     [](Runner& r) {
         // Lane 1's final commit of sequence 3: the prepared commit goes through, every attempt
         // of the final one reports a failure but lands.
         int commit_writes = 0;
         const uint64_t commit = r.active_slot_data(1) + 1;
         r.rec->tap.write_fault = [&commit_writes, commit](uint64_t b) {
             return b == commit && ++commit_writes > 1 ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
         };
         r.rec->tap.landing = [commit](uint64_t b) { return b == commit ? size_t{512} : size_t{0}; };
         r.append();
         r.rec->tap.write_fault = nullptr;
         r.rec->tap.landing = nullptr;
         r.appends(3);
         r.with_failing(
             {r.active_slot_data(2)}, [&] { r.append(); }, 256); // lane 2's data, half
         r.appends(6);
         // Lane 0's next opening: its header lands half, and the segment is retired.
         const uint32_t next = (r.store->lanes[0].active_segment + 1) % 2;
         while (r.store->lanes[0].active_records < r.store->records_per_segment) {
             r.append();
         }
         r.with_failing(
             {r.block(0, next, 0)}, [&] { r.append(); }, 32);
         r.appends(4);
         // The retirement header of the next commit reports a failure after landing whole.
         const uint64_t header = tc_retirement_copy_block(r.store.get(), 1 - r.store->retirement_active_copy);
         while (r.store->lanes[1].active_records < r.store->records_per_segment) {
             r.append();
         }
         r.with_failing(
             {header}, [&] { r.append(); }, 512);
         r.appends(10);
     },
     3},
    // The retirement area refuses writes for a while: the lanes stay on the segments they
    // opened, are refused once those are full, and go on after a commit succeeds.
    {"RetirementAreaRefusing",
     {kQualificationBlocks, 6},
     [](Runner& r) {
         r.with_retirement_area_failing([&] { r.appends(14); });
         r.appends(12);
     },
     2},
    // Every lane fails the same record twice, in two segments one after the other: the records
    // the retired segments committed before must come back at every cut.
    {"AllLanesFail",
     {kSmallestCardBlocks, 5},
     [](Runner& r) {
         std::set<uint64_t> data;
         for (uint32_t lane = 0; lane < 3; ++lane) {
             data.insert(r.slot_data(lane, 0, 5)); // the data block of sequence 6
         }
         r.with_failing(data, [&] { r.append(); });
         r.appends(12);
         std::set<uint64_t> commits;
         for (uint32_t lane = 0; lane < 3; ++lane) {
             commits.insert(r.active_slot_data(lane) + 1); // the prepared commit of sequence 19
         }
         r.with_failing(commits, [&] { r.append(); });
         r.appends(10);
     },
     2},
    // A segment that cannot be opened is retired as a candidate: first while lane 2 has not
    // wrapped, then while lane 0's candidate is its oldest segment.
    {"RetiredCandidate",
     {kQualificationBlocks, 6},
     [](Runner& r) {
         r.appends(2);
         r.with_failing({r.block(2, 1, 2)}, [&] { r.append(); }); // sequence 9: lane 2 cannot open segment 1
         r.appends(12);
         while (r.store->lanes[0].active_records != r.store->records_per_segment) {
             r.append();
         }
         const uint32_t candidate = (r.store->lanes[0].active_segment + 1) % 2;
         r.with_failing({r.block(0, candidate, 0)}, [&] { r.append(); });
         r.appends(16);
     },
     2},
    // A reformat of a used card, then the first records of the new media.
    {"Format",
     {kQualificationBlocks, 13},
     [](Runner& r) {
         r.reformat();
         r.appends(10);
     }},
};

struct Part {
    size_t scenario;
    size_t part;
};

std::vector<Part> all_parts() {
    std::vector<Part> parts;
    for (size_t i = 0; i < std::size(kScenarios); ++i) {
        for (size_t p = 0; p < kScenarios[i].parts; ++p) {
            parts.push_back({i, p});
        }
    }
    return parts;
}

void PrintTo(const Part& part, std::ostream* os) {
    *os << kScenarios[part.scenario].name << " part " << part.part + 1;
}

class CrashSweep : public testing::TestWithParam<Part> {};

} // namespace

TEST_P(CrashSweep, EveryCutRecovers) {
    const Scenario& sc = kScenarios[GetParam().scenario];
    const size_t part = GetParam().part;
    Runner run(sc.options);
    if (testing::Test::HasFailure()) {
        return;
    }
    sc.actions(run);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    const size_t writes = run.rec->count();
    const size_t first = (writes + 1) * part / sc.parts;
    const size_t end = (writes + 1) * (part + 1) / sc.parts;
    const uint32_t stride = sweep_stride();
    Checker checker(run);
    checker.sweep(first, end, stride, static_cast<uint32_t>(GetParam().scenario));
    std::printf(
        "%s part %zu/%zu: %zu writes in the scenario, writes %zu to %zu cut here; %zu cut points checked "
        "(one in %u), %zu of them during a recovery; %zu opened\n",
        sc.name, part + 1, sc.parts, writes, first, end - 1, checker.stats.cuts, stride,
        checker.stats.second_cuts, checker.stats.opened);
    EXPECT_GT(checker.stats.cuts, 0u);
}

INSTANTIATE_TEST_SUITE_P(Store, CrashSweep, testing::ValuesIn(all_parts()),
                         [](const testing::TestParamInfo<Part>& info) {
                             const Scenario& sc = kScenarios[info.param.scenario];
                             return std::string(sc.name) +
                                    (sc.parts > 1 ? "Part" + std::to_string(info.param.part + 1) : "");
                         });
