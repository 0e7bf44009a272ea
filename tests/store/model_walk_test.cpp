// Model-based random walk: appends with random payloads and timestamps, single reads, full,
// ranged and primary iterations, reopens, lane write faults and reformats, checked after every
// step against a reference model of which lane holds a live copy of which record.
//
// Invariants: without faults every append is HEALTHY in all three lanes with consecutive
// sequences; an append is OK exactly when a lane took it, its lane mask is the set of lanes
// that took it and lost appends are counted; a retired segment is never written again; reads
// and iterators return exactly the model's content, the lanes holding live copies and the
// health they imply, in strictly increasing order; nothing of an earlier media generation is
// returned after a reformat; replacement is asked for exactly when a lane's capacity is short.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "store_support.h"

using namespace storetest;

namespace {

struct Copy {
    Record record;
    uint32_t lanes = 0;       // lanes that took the record
    uint32_t segment[3] = {}; // where each of them wrote it
};

class Walk {
  public:
    Walk(uint64_t blocks, uint64_t seed, uint32_t fault_permille, uint32_t format_permille,
         uint32_t usable_segments)
        : ram(blocks), tap(ram.device()), rng(seed), fault_rate(fault_permille), format_rate(format_permille),
          usable(usable_segments) {
        ram.set_block_counting(false);
        qualification = blocks == kQualificationBlocks;
        device = tap.device();
        tap.write_fault = [this](uint64_t block) { return on_write(block); };
        format();
    }

    void run(int steps) {
        for (int step = 0; step < steps && !testing::Test::HasFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            uint32_t pick = rng() % 1000;
            if (pick < 700) {
                append();
            } else if (pick < 820) {
                read_some();
            } else if (pick < 900) {
                iterate_range(pick % 2 == 0);
            } else if (pick < 915) {
                iterate_full();
            } else if (pick < 935) {
                reopen();
            } else if (pick < 935 + fault_rate) {
                schedule_fault();
            } else if (pick >= 1000 - format_rate) {
                format();
            } else {
                append();
            }
            check_live_lanes();
        }
        EXPECT_GT(appended, 0u);
    }

    uint64_t appended = 0;
    uint64_t faults = 0;
    uint64_t lost = 0;
    uint64_t reopens = 0;
    uint64_t formats = 0;

  private:
    // Which lane and segment a block belongs to, if any.
    bool locate(uint64_t block, uint32_t* lane, uint32_t* segment) const {
        for (uint32_t l = 0; l < 3; ++l) {
            const jrw_tc_lane& ln = store->lanes[l];
            if (block >= ln.first_block && block < ln.first_block + uint64_t{ln.segment_count} * 2048) {
                *lane = l;
                *segment = static_cast<uint32_t>((block - ln.first_block) / 2048);
                return true;
            }
        }
        return false;
    }

    jrw_status on_write(uint64_t block) {
        uint32_t lane = 0;
        uint32_t segment = 0;
        if (store->is_open && locate(block, &lane, &segment)) {
            EXPECT_FALSE(tc_retired(store.get(), lane, segment))
                << "write to retired segment " << segment << " of lane " << lane;
            // A scheduled fault fails the data block of the record being appended.
            if (faulty_lanes & (1u << lane) && block == current_data_block[lane]) {
                return JRW_STATUS_IO_ERROR;
            }
        }
        return JRW_STATUS_OK;
    }

    void format() {
        ASSERT_EQ(qualification ? JrwTripleCircularFormatQualification(&device, store.get())
                                : JrwTripleCircularFormat(&device, store.get()),
                  JRW_STATUS_OK);
        // A card with few usable segments wraps within the walk.
        for (uint32_t lane = 0; usable != 0 && lane < 3; ++lane) {
            for (uint32_t segment = usable; segment < store->lanes[lane].segment_count; ++segment) {
                ASSERT_EQ(tc_retire(store.get(), lane, segment), JRW_STATUS_OK);
            }
        }
        model.clear();
        salt += 1;
        formats += 1;
        replace_seen = false;
        dead_lanes = 0;
        for (uint64_t& q : overwritten) {
            q = 0;
        }
    }

    void append() {
        const uint64_t q = store->next_sequence;
        Record r = make_record(q, salt);
        timestamp = (rng() % 8 == 0 && timestamp > 200) ? timestamp - rng() % 200 : timestamp + rng() % 120;
        r.timestamp = timestamp;
        r.payload.resize(rng() % 4 == 0 ? rng() % 473 : rng() % 64, static_cast<uint8_t>(q));
        // The data block each lane will write for q, when it stays in its active segment.
        uint32_t expected_lanes = 0;
        for (uint32_t lane = 0; lane < 3; ++lane) {
            const jrw_tc_lane& l = store->lanes[lane];
            current_data_block[lane] =
                tc_segment_block(store.get(), lane, l.active_segment) + 1 + 2ull * l.active_records;
            bool stays = !tc_retired(store.get(), lane, l.active_segment) &&
                         l.active_records < store->records_per_segment &&
                         q == l.active_first_sequence + l.active_records;
            if (!stays) {
                faulty_lanes &= ~(1u << lane); // only faults in the active segment are scheduled
            }
            bool usable = l.retired_segments < l.segment_count;
            if (usable && !(faulty_lanes & (1u << lane))) {
                expected_lanes |= 1u << lane;
            }
        }
        const uint32_t faulted = faulty_lanes;
        uint64_t generation_before[3];
        for (uint32_t lane = 0; lane < 3; ++lane) {
            generation_before[lane] = store->lanes[lane].active_generation;
        }
        const uint32_t lost_before = store->lost_count;
        uint64_t sequence = 0;
        jrw_tc_health health{};
        jrw_status status = storetest::append(store.get(), r, &sequence, &health);
        faulty_lanes = 0;
        ASSERT_EQ(sequence, q);
        ASSERT_EQ(store->next_sequence, q + 1);
        const uint32_t mask = store->last_lane_mask;
        ASSERT_EQ(mask & faulted, 0u) << "a failing lane took the record";
        ASSERT_EQ(mask, expected_lanes & ~dead_lanes) << "sequence " << q;
        ASSERT_EQ(status == JRW_STATUS_OK, mask != 0);
        const int taken = __builtin_popcount(mask);
        ASSERT_EQ(health, taken == 0   ? JRW_TC_HEALTH_LOST
                          : taken == 1 ? JRW_TC_HEALTH_DEGRADED
                                       : JRW_TC_HEALTH_HEALTHY);
        if (faulted == 0 && dead_lanes == 0 && no_retirements()) {
            ASSERT_EQ(mask, 7u); // without faults, every lane takes every record
        }
        ASSERT_EQ(store->lost_count, lost_before + (mask == 0 ? 1 : 0));
        lost += mask == 0 ? 1 : 0;
        // A failing lane retired its active segment; the copies it committed there stay live
        // until the lane's history moves past them. A segment the lane opens overwrites what it
        // held before.
        for (uint32_t lane = 0; lane < 3; ++lane) {
            const jrw_tc_lane& l = store->lanes[lane];
            if (l.active_generation != generation_before[lane]) {
                for (const auto& [seq, copy] : model) {
                    if ((copy.lanes & (1u << lane)) && copy.segment[lane] == l.active_segment) {
                        overwritten[lane] = std::max(overwritten[lane], seq);
                    }
                }
            }
            if (store->lanes[lane].retired_segments >= store->lanes[lane].segment_count) {
                dead_lanes |= 1u << lane;
            }
        }
        if (mask != 0) {
            Copy copy{r, mask, {}};
            for (uint32_t lane = 0; lane < 3; ++lane) {
                copy.segment[lane] = store->lanes[lane].active_segment;
            }
            model[q] = copy;
            appended += 1;
        }
        if (!qualification) {
            bool short_lane = false;
            for (const jrw_tc_lane& l : store->lanes) {
                short_lane = short_lane || uint64_t{l.segment_count - l.retired_segments} * 1023 <
                                               JRW_TC_MIN_RECORDS_PER_LANE;
            }
            // Checked after every append that a lane took; the flag stays until the next open.
            replace_seen = replace_seen || (short_lane && mask != 0);
            ASSERT_EQ(store->replace_media, replace_seen);
        } else {
            ASSERT_FALSE(store->replace_media);
        }
    }

    bool no_retirements() const {
        for (const jrw_tc_lane& l : store->lanes) {
            if (l.retired_segments != 0) {
                return false;
            }
        }
        return true;
    }

    void schedule_fault() {
        faulty_lanes = 1u << (rng() % 3);
        if (rng() % 10 == 0) {
            faulty_lanes = 7; // every lane fails this record
        }
        faults += 1;
    }

    // Lanes holding a live copy: those that took the record and still retain it (the lane's
    // history starts at or before it), also when the segment that holds it was retired since.
    uint32_t live(uint64_t q, const Copy& copy) const {
        uint32_t lanes = 0;
        for (uint32_t lane = 0; lane < 3; ++lane) {
            const jrw_tc_lane& l = store->lanes[lane];
            if ((copy.lanes & (1u << lane)) && q >= l.history_first_sequence) {
                lanes |= 1u << lane;
            }
        }
        return lanes;
    }

    void check_record(uint64_t q, const jrw_tc_record& record, const uint8_t* payload) {
        auto it = model.find(q);
        ASSERT_NE(it, model.end()) << "sequence " << q << " was never acknowledged in this media";
        ASSERT_EQ(record.view.sequence, q);
        ASSERT_EQ(to_record(record, payload), it->second.record) << "sequence " << q;
        const uint32_t lanes = live(q, it->second);
        ASSERT_EQ(record.valid_lane_mask, lanes) << "sequence " << q;
    }

    void read_some() {
        if (store->next_sequence <= 1) {
            return;
        }
        for (int i = 0; i < 4; ++i) {
            uint64_t q = 1 + rng() % (store->next_sequence + 2);
            jrw_tc_record record{};
            uint8_t payload[472];
            jrw_status status = JrwTripleCircularRead(store.get(), q, &record, payload, sizeof(payload));
            auto it = model.find(q);
            const bool expected = it != model.end() && live(q, it->second) != 0;
            ASSERT_EQ(status == JRW_STATUS_OK, expected) << "sequence " << q << " status " << int(status);
            if (status == JRW_STATUS_OK) {
                check_record(q, record, payload);
                ASSERT_EQ(record.health, __builtin_popcount(record.valid_lane_mask) >= 2
                                             ? JRW_TC_HEALTH_HEALTHY
                                             : JRW_TC_HEALTH_DEGRADED);
            }
        }
    }

    void expect_iteration(jrw_tc_iterator* it, uint64_t first, uint64_t end, bool primary) {
        jrw_tc_record record{};
        uint8_t payload[472];
        uint64_t last = 0;
        std::set<uint64_t> seen;
        while (JrwTripleCircularIteratorNext(it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            const uint64_t q = record.view.sequence;
            ASSERT_GT(q, last);
            ASSERT_GE(q, first);
            ASSERT_LT(q, end);
            last = q;
            seen.insert(q);
            if (primary && record.health == JRW_TC_HEALTH_DEGRADED &&
                __builtin_popcount(record.valid_lane_mask) == 1) {
                // The primary lane's copy alone; it must be one of the live copies.
                auto m = model.find(q);
                ASSERT_NE(m, model.end());
                ASSERT_EQ(to_record(record, payload), m->second.record);
                ASSERT_NE(record.valid_lane_mask & live(q, m->second), 0u) << "sequence " << q;
            } else {
                // Compared over every lane (in primary mode after a fallback): the live lanes.
                check_record(q, record, payload);
                ASSERT_EQ(record.health, __builtin_popcount(record.valid_lane_mask) >= 2
                                             ? JRW_TC_HEALTH_HEALTHY
                                             : JRW_TC_HEALTH_DEGRADED);
            }
        }
        for (const auto& [q, copy] : model) {
            if (q >= first && q < end && live(q, copy) != 0) {
                ASSERT_TRUE(seen.count(q)) << "iteration skipped sequence " << q;
            }
        }
    }

    void iterate_range(bool primary) {
        const uint64_t v = JrwTripleCircularVisibleFirstSequence(store.get());
        const uint64_t e = store->next_sequence;
        uint64_t first = v + rng() % (e - v + 1);
        uint64_t end = first + rng() % (e - first + 1);
        end = std::min(end, first + 300);
        jrw_tc_iterator it{};
        jrw_status status =
            primary ? JrwTripleCircularIteratorBeginRangeValidatedPrimary(store.get(), &it, first, end)
                    : JrwTripleCircularIteratorBeginRange(store.get(), &it, first, end);
        if (status == JRW_STATUS_CORRUPT) {
            // No lane's index reaches the range: only allowed when no live copy lies in it.
            for (const auto& [q, copy] : model) {
                ASSERT_FALSE(q >= first && q < end && live(q, copy) != 0) << q;
            }
            return;
        }
        ASSERT_EQ(status, JRW_STATUS_OK);
        expect_iteration(&it, first, end, primary);
    }

    void iterate_full() {
        jrw_tc_iterator it{};
        JrwTripleCircularIteratorBegin(store.get(), &it);
        expect_iteration(&it, store->oldest_sequence, store->next_sequence, false);
    }

    void reopen() {
        auto fresh = new_store();
        tap.write_fault = [](uint64_t) -> jrw_status {
            ADD_FAILURE() << "the open wrote";
            return JRW_STATUS_IO_ERROR;
        };
        ASSERT_EQ(JrwTripleCircularOpenQualification(&device, fresh.get()), JRW_STATUS_OK);
        tap.write_fault = [this](uint64_t block) { return on_write(block); };
        // Sequences are never handed out again, not even once every segment of every lane is
        // retired: the retired active segments still count their records.
        ASSERT_GE(fresh->next_sequence, model.empty() ? 1 : model.rbegin()->first + 1);
        ASSERT_LE(fresh->next_sequence, store->next_sequence);
        store = std::move(fresh);
        replace_seen = false;
        reopens += 1;
    }

    void check_live_lanes() {
        // Every lane still holding a usable segment must keep its state consistent.
        for (const jrw_tc_lane& l : store->lanes) {
            ASSERT_LE(l.retired_segments, l.segment_count);
            if (l.oldest_valid) {
                ASSERT_LE(l.oldest_first_sequence, l.active_first_sequence);
                ASSERT_LE(l.history_first_sequence, l.oldest_first_sequence);
            }
        }
        // Each lane's history starts after everything it overwrote (records leave in sequence
        // order) and no later than the first record it took after that (nothing else leaves,
        // retired segments included).
        for (uint32_t lane = 0; lane < 3; ++lane) {
            const uint64_t start = store->lanes[lane].history_first_sequence;
            ASSERT_GT(start, overwritten[lane]) << "lane " << lane;
            for (auto it = model.upper_bound(overwritten[lane]); it != model.end(); ++it) {
                if (it->second.lanes & (1u << lane)) {
                    ASSERT_LE(start, it->first) << "lane " << lane << " dropped a record it still holds";
                    break;
                }
            }
        }
    }

    sim::RamBlockDevice ram;
    sim::BlockDeviceTap tap;
    jrw_block_device device{};
    std::mt19937_64 rng;
    uint32_t fault_rate;
    uint32_t format_rate;
    uint32_t usable; // segments per lane left usable after a format (0: all)
    bool qualification = false;
    std::unique_ptr<jrw_tc_store> store = new_store();
    std::map<uint64_t, Copy> model;
    uint32_t salt = 0;
    uint64_t timestamp = 1000;
    uint32_t faulty_lanes = 0;
    uint32_t dead_lanes = 0;
    uint64_t current_data_block[3] = {};
    uint64_t overwritten[3] = {}; // per lane, the newest record it overwrote
    bool replace_seen = false;
};

struct WalkCase {
    const char* name;
    uint64_t blocks;
    uint64_t seed;
    int steps;
    uint32_t fault_permille;  // steps that schedule a lane fault
    uint32_t format_permille; // steps that reformat the card
    uint32_t usable_segments; // per lane (0: all); the others are retired after each format
};

const WalkCase kWalks[] = {
    {"QualificationSeed1", kQualificationBlocks, 1, 6000, 15, 3, 0},
    {"QualificationSeed2", kQualificationBlocks, 2, 6000, 15, 3, 0},
    {"QualificationManyFaults", kQualificationBlocks, 3, 6000, 60, 5, 0},
    {"SmallestCardSeed1", kSmallestCardBlocks, 11, 8000, 30, 1, 0},
    {"SmallestCardSeed2", kSmallestCardBlocks, 12, 8000, 30, 1, 0},
    {"FourUsableSegmentsWrapping", kSmallestCardBlocks, 14, 6000, 2, 0, 4},
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelWalk : public testing::TestWithParam<WalkCase> {};

} // namespace

TEST_P(ModelWalk, MatchesTheReferenceModel) {
    Walk walk(GetParam().blocks, GetParam().seed, GetParam().fault_permille, GetParam().format_permille,
              GetParam().usable_segments);
    walk.run(GetParam().steps);
    std::printf("%s: %lu records appended, %lu lost, %lu faults, %lu reopens, %lu formats\n", GetParam().name,
                static_cast<unsigned long>(walk.appended), static_cast<unsigned long>(walk.lost),
                static_cast<unsigned long>(walk.faults), static_cast<unsigned long>(walk.reopens),
                static_cast<unsigned long>(walk.formats));
}

INSTANTIATE_TEST_SUITE_P(Store, ModelWalk, testing::ValuesIn(kWalks),
                         [](const testing::TestParamInfo<WalkCase>& info) {
                             return std::string(info.param.name);
                         });
