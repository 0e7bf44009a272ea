// A whole card's life across a power cycle: on a 1 GB card the SD Card Thread formats the store
// and appends 10,000 records, ends the session; the power goes off; the next boot (a new
// process) begins a session, opens the store and reads every record back exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "store/JrwLogStoreQualification.h"
#include "platform/kernel/host/tx_sim.h"
#include "session_slot.h"
#include "sim/core/boot_harness.h"
#include "tx_api.h"

namespace {

using tlq::test::log_record;
using tlq::test::SessionSlot;

constexpr uint64_t kRecords = 10000;
constexpr uint64_t kOneGigabyte = 1000000000ull / 512; // sectors of a "1 GB" card

// Runs `work` on a thread of the SD card service's priority until it returns.
void on_sd_thread(void (*work)()) {
    static void (*job)() = nullptr;
    job = work;
    tx_sim_reset();
    sim::board().power_on(sim::ResetKind::PowerOn);
    tx_sim_set_deadline(10 * 24 * 3600 * sim::kSecond);
    tx_sim_kernel_enter([](void*) {
        static TX_THREAD thread;
        static unsigned char stack[4096];
        tx_thread_create(
            &thread, "SD Card Thread",
            [](ULONG) {
                job();
                tx_sim_stop();
            },
            0, stack, sizeof(stack), 14, 14, 1, TX_AUTO_START);
    });
}

void fill_card() {
    std::ostringstream out;
    jrw_log_qualification* s = &gJrwQualification;
    jrw_status status = JrwLogQualificationBegin(s, &g_sf_block_media_sdmmc);
    if (status == JRW_STATUS_OK) {
        status = JrwLogQualificationFormatWholeCard(s);
    }
    if (status == JRW_STATUS_OK) {
        status = JrwLogQualificationOpen(s);
    }
    uint64_t appended = 0;
    uint64_t lane_mask_all = 0;
    for (uint64_t q = 1; q <= kRecords && status == JRW_STATUS_OK; ++q) {
        const tlq::test::LogRecord r = log_record(q);
        uint64_t sequence = 0;
        status = JrwLogQualificationAppend(s, r.timestamp, r.type, r.payload.data(),
                                           static_cast<uint32_t>(r.payload.size()), &sequence);
        if (status == JRW_STATUS_OK && sequence == q) {
            ++appended;
            lane_mask_all += s->result.last_lane_mask == 7 ? 1 : 0;
        }
    }
    const jrw_status ended = JrwLogQualificationEnd(s);
    out << "status=" << int(status) << " appended=" << appended << " healthy=" << lane_mask_all
        << " acknowledged=" << s->result.acknowledged_records << " end=" << int(ended)
        << " state=" << int(s->result.state) << " seconds=" << sim::clock().now() / sim::kSecond;
    sim::boot_report(out.str());
}

void read_card() {
    std::ostringstream out;
    jrw_log_qualification* s = &gJrwQualification;
    jrw_status status = JrwLogQualificationBegin(s, &g_sf_block_media_sdmmc);
    if (status == JRW_STATUS_OK) {
        status = JrwLogQualificationOpen(s);
    }
    uint64_t exact = 0;
    uint64_t seen = 0;
    uint64_t expected_next = 1;
    if (status == JRW_STATUS_OK) {
        JrwLogQualificationIteratorBegin(s);
        static uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
        jrw_record_view view{};
        while ((status = JrwLogQualificationIteratorNext(s, &view, payload, sizeof(payload))) ==
               JRW_STATUS_OK) {
            const tlq::test::LogRecord r = log_record(view.sequence);
            ++seen;
            if (view.sequence == expected_next && view.timestamp == r.timestamp && view.type == r.type &&
                view.payload_length == r.payload.size() &&
                std::memcmp(payload, r.payload.data(), r.payload.size()) == 0) {
                ++exact;
            }
            expected_next = view.sequence + 1;
        }
    }
    out << "status=" << int(status) << " seen=" << seen << " exact=" << exact
        << " iterated=" << s->result.iterated_records << " next=" << s->store.next_sequence
        << " state=" << int(s->result.state);
    JrwLogQualificationEnd(s);
    sim::boot_report(out.str());
}

TEST_F(SessionSlot, TenThousandRecordsSurviveAPowerCycleOnAOneGigabyteCard) {
    sim::board().config().data_dir = dir.path();
    sim::board().config().sd_card_image = make_image("card.img", kOneGigabyte);
    sim::BootHarness harness;

    const sim::BootResult first = harness.boot(sim::ResetKind::PowerOn, [] { on_sd_thread(&fill_card); });
    ASSERT_EQ(sim::BootEnd::Deadline, first.end);
    const std::string written = harness.report();
    EXPECT_NE(std::string::npos,
              written.find("status=0 appended=10000 healthy=10000 acknowledged=10000 end=0 state=0"))
        << written;

    const sim::BootResult second = harness.boot(sim::ResetKind::PowerOn, [] { on_sd_thread(&read_card); });
    ASSERT_EQ(sim::BootEnd::Deadline, second.end);
    EXPECT_EQ("status=8 seen=10000 exact=10000 iterated=10000 next=10001 state=3", harness.report());
    std::printf("[ card ] boot 1: %s\n", written.c_str());
    sim::board().config().sd_card_image.clear();
}

// Power cuts through the whole card path: a fresh card is formatted and takes 30 records, and the
// power fails at the k-th card write (whole, or torn in the middle of the block), for k over the
// format and the appends. The next boot opens the store and finds every acknowledged record
// exactly, at most the interrupted one besides, and nothing else.
uint64_t g_acknowledged = 0; // set by the parent before the checking boot

void fill_until_cut() {
    jrw_log_qualification* s = &gJrwQualification;
    if (JrwLogQualificationBegin(s, &g_sf_block_media_sdmmc) != JRW_STATUS_OK ||
        JrwLogQualificationFormatWholeCard(s) != JRW_STATUS_OK ||
        JrwLogQualificationOpen(s) != JRW_STATUS_OK) {
        return;
    }
    for (uint64_t q = 1; q <= 30; ++q) {
        const tlq::test::LogRecord r = log_record(q);
        uint64_t sequence = 0;
        if (JrwLogQualificationAppend(s, r.timestamp, r.type, r.payload.data(),
                                      static_cast<uint32_t>(r.payload.size()), &sequence) != JRW_STATUS_OK) {
            return;
        }
        sim::boot_report("+"); // one mark per acknowledged record
    }
}

void check_after_cut() {
    std::ostringstream out;
    jrw_log_qualification* s = &gJrwQualification;
    jrw_status status = JrwLogQualificationBegin(s, &g_sf_block_media_sdmmc);
    if (status == JRW_STATUS_OK) {
        status = JrwLogQualificationOpen(s);
    }
    out << "open=" << int(status);
    if (status == JRW_STATUS_OK) {
        JrwLogQualificationIteratorBegin(s);
        static uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
        jrw_record_view view{};
        uint64_t expected = 1;
        bool exact = true;
        while (JrwLogQualificationIteratorNext(s, &view, payload, sizeof(payload)) == JRW_STATUS_OK) {
            const tlq::test::LogRecord r = log_record(view.sequence);
            exact = exact && view.sequence == expected++ && view.timestamp == r.timestamp &&
                    view.type == r.type && view.payload_length == r.payload.size() &&
                    std::memcmp(payload, r.payload.data(), r.payload.size()) == 0;
        }
        const uint64_t found = expected - 1;
        const bool complete = found == g_acknowledged || found == g_acknowledged + 1;
        out << (exact && complete ? " ok" : " LOST OR WRONG") << " found=" << found;
    }
    sim::boot_report(out.str());
}

TEST_F(SessionSlot, EveryAcknowledgedRecordSurvivesACutAtAnyCardWrite) {
    sim::board().config().data_dir = dir.path();
    sim::BootHarness harness;
    int cuts = 0;
    for (uint64_t k = 1; k <= 400; k += 5) {
        const bool tear = k % 2 == 0;
        SCOPED_TRACE("cut at card write " + std::to_string(k) + (tear ? " torn" : ""));
        sim::board().config().sd_card_image =
            make_image("cut" + std::to_string(k) + ".img", sim::kSdMinStoreSectors);
        sim::PowerCutPlan plan;
        plan.armed = true;
        plan.device = sim::NvDevice::SdCard;
        plan.at_operation = k;
        plan.tear = tear;
        sim::power().set_plan(plan);
        const sim::BootResult cut =
            harness.boot(sim::ResetKind::PowerOn, [] { on_sd_thread(&fill_until_cut); });
        sim::power().set_plan({});
        g_acknowledged = harness.report().size();
        if (cut.end != sim::BootEnd::PowerCut) {
            EXPECT_EQ(30u, g_acknowledged);
            break; // past the last write of the scenario
        }
        ++cuts;
        harness.boot(sim::ResetKind::PowerOn, [] { on_sd_thread(&check_after_cut); });
        const std::string seen = harness.report();
        if (g_acknowledged > 0) {
            EXPECT_EQ(0u, seen.find("open=0 ok")) << seen << " after " << g_acknowledged << " acknowledged";
        } else {
            // Cut while formatting: no store yet, or an empty one with at most the first record.
            EXPECT_TRUE(seen.find("open=5") == 0 || seen.find("open=0 ok") == 0) << seen;
        }
        std::remove(sim::board().config().sd_card_image.c_str());
    }
    EXPECT_GT(cuts, 70);
    std::printf("[ card ] %d cut points\n", cuts);
    sim::board().config().sd_card_image.clear();
}

} // namespace
