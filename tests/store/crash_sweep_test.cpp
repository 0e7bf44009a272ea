// Power-cut enumeration: every block write of a scenario is recorded; for every prefix of those
// writes, and for every prefix followed by a torn block, the image is reopened and checked.
//
// Checked at every cut: the open succeeds (except inside a format, before its first superblock
// is written) and writes nothing; a second open gives the same state; every record
// acknowledged before the cut and still within what the lanes must retain is returned, with its
// content; nothing is returned that was not appended with exactly that content; sequences come
// back strictly increasing; single reads agree with the iterator; the next sequence lies between
// the last acknowledged one + 1 and the one in flight + 1; and an append after recovery takes a
// new sequence and reads back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "store_support.h"

using namespace storetest;

namespace {

struct Model {
    std::map<uint64_t, Record> content;    // every sequence handed out, with its content
    std::map<uint64_t, size_t> acked_at;   // writes on the card when the append returned OK
    std::map<uint64_t, size_t> started_at; // writes on the card when the append began
};

class Runner {
  public:
    Runner(uint64_t blocks, uint32_t setup_records) : base(blocks) {
        base.set_block_counting(false);
        jrw_block_device device = base.device();
        qualification = blocks == kQualificationBlocks;
        EXPECT_EQ(qualification ? JrwTripleCircularFormatQualification(&device, store.get())
                                : JrwTripleCircularFormat(&device, store.get()),
                  JRW_STATUS_OK);
        for (uint32_t i = 0; i < setup_records; ++i) {
            uint64_t q = store->next_sequence;
            old.content[q] = make_record(q);
            old.started_at[q] = 0;
            EXPECT_EQ(storetest::append(store.get(), old.content[q]), JRW_STATUS_OK);
            old.acked_at[q] = 0;
        }
        rec = std::make_unique<WriteRecorder>(&base);
        rec->work.set_block_counting(false);
        jrw_block_device recorded = rec->device();
        EXPECT_EQ(JrwTripleCircularOpenQualification(&recorded, store.get()), JRW_STATUS_OK);
        now = &old;
    }

    void append(uint32_t salt = 0) {
        uint64_t q = store->next_sequence;
        now->content[q] = make_record(q, salt);
        now->started_at[q] = rec->count();
        if (storetest::append(store.get(), now->content[q]) == JRW_STATUS_OK) {
            now->acked_at[q] = rec->count();
        }
    }

    // Fails every write to the given blocks while `action` runs.
    void with_failing(std::set<uint64_t> blocks, const std::function<void()>& action) {
        rec->tap.write_fault = [blocks](uint64_t b) {
            return blocks.count(b) ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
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

    void reformat() {
        format_started = rec->count();
        jrw_block_device recorded = rec->device();
        ASSERT_EQ(JrwTripleCircularFormatQualification(&recorded, store.get()), JRW_STATUS_OK);
        // Block 0 is the second-last write of a format.
        superblock_write = rec->count() - 2;
        ASSERT_EQ(rec->tap.writes[superblock_write].block, 0u);
        now = &fresh;
    }

    sim::RamBlockDevice base;
    std::unique_ptr<jrw_tc_store> store = new_store();
    std::unique_ptr<WriteRecorder> rec;
    bool qualification = false;
    Model old;
    Model fresh;
    Model* now;
    size_t format_started = SIZE_MAX;
    size_t superblock_write = SIZE_MAX;
};

struct SweepStats {
    size_t cuts = 0;
    size_t opened = 0;
};

class Checker {
  public:
    explicit Checker(const Runner& r) : run(r) {}

    // The image holds the first `k` recorded writes (and maybe part of write k).
    void check(sim::RamBlockDevice* image, size_t k, bool torn) {
        SCOPED_TRACE(testing::Message() << "cut after " << k << " writes" << (torn ? ", next one torn" : ""));
        stats.cuts += 1;
        auto s = new_store();
        uint64_t writes_tried = 0;
        jrw_status status = open_read_only(image, s.get(), &writes_tried);
        ASSERT_EQ(writes_tried, 0u);

        const bool in_format = k >= run.format_started && k <= run.superblock_write;
        const bool after_format = run.superblock_write != SIZE_MAX && k > run.superblock_write;
        if (in_format && k > run.format_started) {
            if (status == JRW_STATUS_OK) {
                // Whatever still opens is the old media: only its records may come back.
                expect_only(s.get(), run.old);
            }
            return;
        }
        ASSERT_EQ(status, JRW_STATUS_OK);
        stats.opened += 1;
        const Model& m = after_format ? run.fresh : run.old;
        if (after_format) {
            expect_only(s.get(), m); // nothing of the old media
        }

        // A second open of the same image rebuilds the same state.
        auto again = new_store();
        ASSERT_EQ(open_read_only(image, again.get()), JRW_STATUS_OK);
        ASSERT_EQ(snapshot(again.get()), snapshot(s.get()));

        uint64_t last_acked = 0;
        uint64_t in_flight = 0;
        for (const auto& [q, at] : m.started_at) {
            if (at <= k && (!after_format || at >= run.superblock_write)) {
                in_flight = std::max(in_flight, q);
            }
        }
        for (const auto& [q, at] : m.acked_at) {
            if (at <= k) {
                last_acked = std::max(last_acked, q);
            }
        }
        ASSERT_GE(s->next_sequence, last_acked + 1);
        ASSERT_LE(s->next_sequence, in_flight + 1);

        // Full iteration: strictly increasing, exact content, every retained acknowledged record.
        const uint64_t floor =
            run.qualification && in_flight > s->records_per_segment ? in_flight - s->records_per_segment : 1;
        std::set<uint64_t> seen = iterate_all(s.get(), m);
        for (const auto& [q, at] : m.acked_at) {
            if (at <= k && q >= floor) {
                ASSERT_TRUE(seen.count(q)) << "acknowledged record " << q << " lost";
            }
        }
        if (!seen.empty()) {
            ASSERT_LE(s->oldest_sequence, *seen.begin());
        }
        // Single reads agree with the iterator on the newest sequences.
        const uint64_t from = std::max<uint64_t>(s->oldest_sequence, in_flight > 12 ? in_flight - 12 : 1);
        for (uint64_t q = from; q <= in_flight + 1; ++q) {
            jrw_tc_record record{};
            uint8_t payload[472];
            jrw_status read = JrwTripleCircularRead(s.get(), q, &record, payload, sizeof(payload));
            ASSERT_EQ(read == JRW_STATUS_OK, seen.count(q) == 1) << "sequence " << q;
            if (read == JRW_STATUS_OK) {
                ASSERT_EQ(to_record(record, payload), m.content.at(q)) << "sequence " << q;
            }
        }

        // Recovery goes on: a new append takes a new sequence and reads back.
        sim::RamBlockDevice after(image);
        after.set_block_counting(false);
        s->device = after.device();
        const uint64_t next = s->next_sequence;
        uint64_t q = 0;
        const Record fresh_record = make_record(next, 77);
        ASSERT_EQ(storetest::append(s.get(), fresh_record, &q), JRW_STATUS_OK);
        ASSERT_EQ(q, next);
        ASSERT_TRUE(read_equals(s.get(), q, fresh_record));
        // On the 2 x 8 qualification layout the append may legitimately reclaim the segment that
        // held the last records (a lane with a single usable segment reopens it in place).
        if (!run.qualification && last_acked != 0) {
            ASSERT_TRUE(read_equals(s.get(), last_acked, m.content.at(last_acked)));
        }
    }

    // Checks the cuts after k writes for k in [first, end).
    void sweep(size_t first, size_t end) {
        const auto& writes = run.rec->tap.writes;
        sim::RamBlockDevice image(&run.base);
        image.set_block_counting(false);
        for (size_t k = 0; k < end && k <= writes.size(); ++k) {
            if (k < first) {
                image.poke(writes[k].block, writes[k].data.data());
                continue;
            }
            check(&image, k, false);
            if (testing::Test::HasFailure()) {
                return;
            }
            if (k == writes.size()) {
                break;
            }
            // The same cut with the next block torn: its first bytes new, the rest old.
            sim::RamBlockDevice torn(&image);
            torn.set_block_counting(false);
            std::vector<uint8_t> block(512);
            torn.peek(writes[k].block, block.data());
            const size_t cut_bytes = 1 + (k * 131) % 511;
            std::copy(writes[k].data.begin(), writes[k].data.begin() + cut_bytes, block.begin());
            torn.poke(writes[k].block, block.data());
            check(&torn, k, true);
            if (testing::Test::HasFailure()) {
                return;
            }
            image.poke(writes[k].block, writes[k].data.data());
        }
    }

    SweepStats stats;

  private:
    static void expect_only(jrw_tc_store* s, const Model& m) {
        jrw_tc_iterator it{};
        JrwTripleCircularIteratorBegin(s, &it);
        jrw_tc_record record{};
        uint8_t payload[472];
        int steps = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK &&
               ++steps < 5000) {
            ASSERT_TRUE(m.content.count(record.view.sequence)) << record.view.sequence;
            ASSERT_EQ(to_record(record, payload), m.content.at(record.view.sequence));
        }
        for (uint64_t q = 1; q < 40; ++q) {
            if (JrwTripleCircularRead(s, q, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
                ASSERT_TRUE(m.content.count(q)) << q;
                ASSERT_EQ(to_record(record, payload), m.content.at(q)) << q;
            }
        }
    }

    static std::set<uint64_t> iterate_all(jrw_tc_store* s, const Model& m) {
        std::set<uint64_t> seen;
        jrw_tc_iterator it{};
        JrwTripleCircularIteratorBegin(s, &it);
        jrw_tc_record record{};
        uint8_t payload[472];
        uint64_t last = 0;
        while (JrwTripleCircularIteratorNext(&it, &record, payload, sizeof(payload)) == JRW_STATUS_OK) {
            const uint64_t q = record.view.sequence;
            EXPECT_GT(q, last);
            EXPECT_TRUE(m.content.count(q)) << "sequence " << q << " was never appended";
            if (m.content.count(q)) {
                EXPECT_EQ(to_record(record, payload), m.content.at(q)) << "sequence " << q;
            }
            seen.insert(q);
            last = q;
        }
        return seen;
    }

    const Runner& run;
};

struct Scenario {
    const char* name;
    uint64_t blocks;
    uint32_t setup_records;
    std::function<void(Runner&)> actions;
    size_t parts = 1; // the cuts are checked in this many test cases
};

void run_scenario(const Scenario& sc, size_t part) {
    Runner run(sc.blocks, sc.setup_records);
    sc.actions(run);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    const size_t writes = run.rec->count();
    const size_t first = (writes + 1) * part / sc.parts;
    const size_t end = (writes + 1) * (part + 1) / sc.parts;
    Checker checker(run);
    checker.sweep(first, end);
    const size_t prefixes = end - first;
    std::printf(
        "%s part %zu/%zu: %zu writes in the scenario; %zu cut points here: %zu prefixes and %zu with the "
        "next block torn; %zu opened\n",
        sc.name, part + 1, sc.parts, writes, checker.stats.cuts, prefixes, checker.stats.cuts - prefixes,
        checker.stats.opened);
    EXPECT_EQ(checker.stats.cuts, 2 * prefixes - (end == writes + 1 ? 1 : 0));
}

const Scenario kScenarios[] = {
    // Slot writes of a normal card from the format on: invalidation, data, prepared, final.
    {"SlotWrites", kSmallestCardBlocks, 0,
     [](Runner& r) {
         for (int i = 0; i < 110; ++i) {
             r.append();
         }
     },
     4},
    // Segment changes: seal, open, retirement commit, on the qualification layout.
    {"SegmentChange", kQualificationBlocks, 5,
     [](Runner& r) {
         for (int i = 0; i < 24; ++i) {
             r.append();
         }
     }},
    // Lanes wrapping again and again, reclaiming their oldest segment.
    {"WrapWithReclaim", kQualificationBlocks, 0,
     [](Runner& r) {
         for (int i = 0; i < 200; ++i) {
             r.append();
         }
     },
     4},
    // Write failures in one lane: the failure path retires the active segment and advances.
    {"FailurePathRetirement", kQualificationBlocks, 3,
     [](Runner& r) {
         // Lane 0 fails the data block of slot 3 of segment 0 (sequence 4).
         r.with_failing({r.slot_data(0, 0, 3)}, [&] { r.append(); });
         for (int i = 0; i < 20; ++i) {
             r.append();
         }
         // Lane 1 fails a prepared commit in the middle of a segment.
         uint32_t slot = r.store->lanes[1].active_records;
         r.with_failing({r.slot_data(1, r.store->lanes[1].active_segment, slot) + 1}, [&] { r.append(); });
         for (int i = 0; i < 30; ++i) {
             r.append();
         }
         // Lane 0 fails again, on the next-slot invalidation.
         slot = r.store->lanes[0].active_records;
         r.with_failing({r.slot_data(0, r.store->lanes[0].active_segment, slot + 1) + 1},
                        [&] { r.append(); });
         for (int i = 0; i < 20; ++i) {
             r.append();
         }
     },
     2},
    // Every lane fails the same record twice, in two segments one after the other: the records
    // the retired segments committed before must come back at every cut.
    {"AllLanesFail", kSmallestCardBlocks, 5,
     [](Runner& r) {
         // The data block of sequence 6, then the prepared commit of sequence 19.
         std::set<uint64_t> data;
         for (uint32_t lane = 0; lane < 3; ++lane) {
             data.insert(r.slot_data(lane, 0, 5));
         }
         r.with_failing(data, [&] { r.append(); });
         for (int i = 0; i < 12; ++i) {
             r.append();
         }
         std::set<uint64_t> commits;
         for (uint32_t lane = 0; lane < 3; ++lane) {
             commits.insert(r.slot_data(lane, 1, r.store->lanes[lane].active_records) + 1);
         }
         r.with_failing(commits, [&] { r.append(); });
         for (int i = 0; i < 10; ++i) {
             r.append();
         }
     },
     2},
    // A segment that cannot be opened is retired as a candidate: first while lane 2 has not
    // wrapped, then while lane 0's candidate is its oldest segment.
    {"RetiredCandidate", kQualificationBlocks, 6,
     [](Runner& r) {
         r.append();
         r.append();
         r.with_failing({r.block(2, 1, 2)}, [&] { r.append(); }); // sequence 9: lane 2 cannot open segment 1
         for (int i = 0; i < 18; ++i) {
             r.append();
         }
         // Lane 0 is full in its active segment; its candidate is the oldest one.
         while (r.store->lanes[0].active_records != r.store->records_per_segment) {
             r.append();
         }
         uint32_t candidate = (r.store->lanes[0].active_segment + 1) % 2;
         r.with_failing({r.block(0, candidate, 0)}, [&] { r.append(); });
         for (int i = 0; i < 30; ++i) {
             r.append();
         }
     }},
    // A reformat of a used card, then the first records of the new media.
    {"Format", kQualificationBlocks, 13,
     [](Runner& r) {
         r.reformat();
         for (int i = 0; i < 12; ++i) {
             r.append(1);
         }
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
    run_scenario(kScenarios[GetParam().scenario], GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(Store, CrashSweep, testing::ValuesIn(all_parts()),
                         [](const testing::TestParamInfo<Part>& info) {
                             const Scenario& sc = kScenarios[info.param.scenario];
                             return std::string(sc.name) +
                                    (sc.parts > 1 ? "Part" + std::to_string(info.param.part + 1) : "");
                         });
