// Power cuts over every data-flash operation of the qualification's checkpoint and journal
// commits, in the full run of a blank card, each followed by the unit's next power-on: the run
// either resumes and reaches its verdict, or ends blocked with its stated reason, or (when the
// journal was never committed, or its erase was) shows no run; it never hangs owning work. The
// card is read back by the store's reader after each.
//
// Two parts:
// - the checkpoint commit at step 6 (the last configuration commit before the unit holds for the
//   power cut): a cut before every erase and write of its two copies, and each of them torn;
// - the boot after the controlled power cut, from the moment it holds: the recovery's save of the
//   recovered checkpoint, the saves of steps 7, 8 and 9 and the terminal save, each erase and write
//   cut and torn.
//
// TLQ_QUALIFICATION_SWEEP selects the cut points: unset, a fixed sample of four per part (what CI
// runs); "full", every one (scripts/qualification-sweep.sh); a number n, one in n.
// TLQ_QUALIFICATION_SWEEP_SHARD=i/n runs one n-th of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "sim/core/power.h"
#include "tests/qualification/qualification_boot.h"

namespace tlq::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kCiPoints = 4; // per part, spread over it

// Every n-th cut point (1: all); 0 for the CI sample.
std::uint32_t sweep_stride() {
    const char* env = std::getenv("TLQ_QUALIFICATION_SWEEP");
    if (env == nullptr || *env == '\0') {
        return 0;
    }
    if (std::string(env) == "full") {
        return 1;
    }
    const long n = std::strtol(env, nullptr, 10);
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

// TLQ_QUALIFICATION_SWEEP_SHARD=i/n keeps the points whose index is i modulo n (parallel runs).
bool in_shard(std::size_t index) {
    const char* env = std::getenv("TLQ_QUALIFICATION_SWEEP_SHARD");
    unsigned shard = 0;
    unsigned shards = 1;
    if (env == nullptr || std::sscanf(env, "%u/%u", &shard, &shards) != 2 || shards == 0) {
        return true;
    }
    return index % shards == shard;
}

// The cut points of [first, last]: the sample or the stride.
std::vector<std::uint64_t> cut_points(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> points;
    const std::uint32_t stride = sweep_stride();
    if (stride == 0) {
        std::set<std::uint64_t> sample;
        for (std::uint32_t i = 0; i < kCiPoints; ++i) {
            sample.insert(first + (last - first) * i / (kCiPoints - 1));
        }
        points.assign(sample.begin(), sample.end());
    } else {
        for (std::uint64_t k = first; k <= last; k += stride) {
            points.push_back(k);
        }
    }
    std::vector<std::uint64_t> mine;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (in_shard(i)) {
            mine.push_back(points[i]);
        }
    }
    return mine;
}

void cut_power(void*) {
    sim::power().power_cut_now();
}

std::uint64_t data_flash_operations() {
    return sim::power().operations(sim::NvDevice::DataFlash, sim::NvOp::Write) +
           sim::power().operations(sim::NvDevice::DataFlash, sim::NvOp::Erase);
}

bool holding() {
    S_JrwPowerCutDiagnosticStatus p;
    SdCardGetJrwPowerCutDiagnosticStatus(&p);
    return p.State == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER;
}

bool run_settled() {
    S_JrwSdQualificationStatus s;
    SdCardGetJrwQualificationStatus(&s);
    return !jrwSdqStateOwnsWork(s.WorkflowState) && s.WorkflowState != JRW_SDQ_WORKFLOW_NOT_STARTED;
}

// The full run started by the host's words on the card; the unit holds at step 6 and the test
// cuts the power there (or the plan cuts it earlier).
FirmwareScenario full_run_to_the_hold(const std::string& card) {
    FirmwareScenario s;
    s.run_for = 300 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        gJrwSdQualificationSessionStartCommand = JRW_SDQ_SESSION_START_CONFIRMATION;
        if (wait_until(holding, 25000)) {
            report_value("hold_operations", static_cast<long long>(data_flash_operations()));
            sim::clock().schedule_hardware(sim::clock().now() + kS, 0, cut_power, nullptr, "power cut");
        }
    };
    return s;
}

// The boot after the hold's cut: the run comes back and goes on to its end (or the plan cuts it).
FirmwareScenario continuation(const std::string& card) {
    FirmwareScenario s;
    s.run_for = 200 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.at_end = [] {
        report_qualification("end.");
        report_value("end.operations", static_cast<long long>(data_flash_operations()));
    };
    return s;
}

class JournalSweep : public SdServiceBoot {
  public:
    // The power-on after a cut: the run settles with its verdict or a stated reason, or shows no
    // run; the configuration and the card are whole.
    void check_power_on_after_cut(const std::string& card, const std::string& what) {
        SCOPED_TRACE(what);
        FirmwareScenario after;
        after.run_for = 200 * kS;
        after.before_start = [card] { sim::board().sd_card().insert(card); };
        after.extra_thread = [] {
            wait_for_sd_service();
            wait_until(run_settled, 15000);
        };
        after.at_end = [] {
            report_qualification("after.");
            report_value("after.config_ok", AppConfigIsOperational() ? 1 : 0);
        };
        sim::power().set_plan({});
        ASSERT_EQ(sim::BootEnd::Deadline, boot(after).end);
        EXPECT_EQ(1, value("after.config_ok"));
        const long long workflow = value("after.workflow");
        const long long reason = value("after.reason");
        const bool complete = workflow == JRW_SDQ_WORKFLOW_COMPLETE && reason == JRW_SDQ_REASON_NONE;
        const bool blocked =
            workflow == JRW_SDQ_WORKFLOW_BLOCKED && reason == JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY;
        const bool no_run = workflow == JRW_SDQ_WORKFLOW_NOT_STARTED && value("after.journal") == 0;
        EXPECT_TRUE(complete || blocked || no_run)
            << "workflow " << workflow << " reason " << reason << " step " << value("after.step");
        if (complete) {
            EXPECT_EQ(0x3FF, value("after.mask"));
        }
        std::vector<StoredRecord> records;
        EXPECT_EQ(JRW_STATUS_OK, read_store(card, records));
        ++checked;
    }

    // Copies a file keeping it sparse: blocks of zeros become holes (card images are mostly
    // holes).
    static void sparse_copy(const std::string& from, const std::string& to) {
        const int in = open(from.c_str(), O_RDONLY);
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(in, 0) << from;
        ASSERT_GE(out, 0) << to;
        static char block[1 << 16];
        static const char zeros[1 << 16] = {};
        off_t offset = 0;
        ssize_t n;
        while ((n = read(in, block, sizeof(block))) > 0) {
            if (std::memcmp(block, zeros, static_cast<std::size_t>(n)) != 0) {
                ASSERT_EQ(n, pwrite(out, block, static_cast<std::size_t>(n), offset));
            }
            offset += n;
        }
        ASSERT_EQ(0, ftruncate(out, offset));
        close(in);
        close(out);
    }
    static void copy_folder(const std::string& from, const std::string& to) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        fs::create_directories(to);
        for (const fs::directory_entry& e : fs::directory_iterator(from)) {
            if (e.is_regular_file()) {
                sparse_copy(e.path().string(), (fs::path(to) / e.path().filename()).string());
            }
        }
    }
    static void copy_card(const std::string& from, const std::string& to) {
        sparse_copy(from, to);
        fs::copy_file(from + ".cid", to + ".cid", fs::copy_options::overwrite_existing);
    }

    int checked = 0;
};

// The next boot loses its power at the data flash's operation `k` (counted from its start),
// tearing that operation or cutting before it.
void arm_data_flash_cut(std::uint64_t k, bool torn) {
    sim::PowerCutPlan plan;
    plan.armed = true;
    plan.device = sim::NvDevice::DataFlash;
    plan.at_operation = k;
    plan.tear = torn;
    sim::power().set_plan(plan);
}

TEST_F(JournalSweep, CutsDuringTheCheckpointCommit) {
    const std::string card = blank_card("card.img", 0xA1);
    const std::string blank = dir.file("blank.img");
    copy_card(card, blank);
    const std::string data = dir.file("unit");
    const std::string empty = dir.file("empty");
    fs::create_directories(empty);

    // Without a cut: where the unit holds, the checkpoint commit's last operation is behind it.
    copy_folder(empty, data);
    sim::board().config().data_dir = data;
    ASSERT_EQ(sim::BootEnd::PowerCut, boot(full_run_to_the_hold(card)).end);
    const long long hold = value("hold_operations");
    ASSERT_GT(hold, 2 * 2 * VEEPROM_BLOCKS_PER_STRUCTURE);
    const std::uint64_t first = static_cast<std::uint64_t>(hold) - 2 * 2 * VEEPROM_BLOCKS_PER_STRUCTURE + 1;
    for (const std::uint64_t k : cut_points(first, static_cast<std::uint64_t>(hold))) {
        for (const bool torn : {false, true}) {
            const std::string what = "cut at operation " + std::to_string(k) + (torn ? ", torn" : "");
            copy_folder(empty, data);
            copy_card(blank, card);
            arm_data_flash_cut(k, torn);
            ASSERT_EQ(sim::BootEnd::PowerCut, boot(full_run_to_the_hold(card)).end) << what;
            check_power_on_after_cut(card, what);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    std::printf("checkpoint commit: %d cut points checked\n", checked);
}

TEST_F(JournalSweep, CutsAfterTheControlledPowerCut) {
    const std::string card = blank_card("card.img", 0xA2);
    const std::string data = dir.file("unit");
    fs::create_directories(data);
    sim::board().config().data_dir = data;
    // The run to its hold at step 6, where the power goes: the snapshot every cut starts from.
    ASSERT_EQ(sim::BootEnd::PowerCut, boot(full_run_to_the_hold(card)).end);
    const std::string snapshot_data = dir.file("held-data");
    const std::string snapshot_card = dir.file("held.img");
    copy_folder(data, snapshot_data);
    copy_card(card, snapshot_card);

    // Without a cut: the continuation's data-flash operations.
    ASSERT_EQ(sim::BootEnd::Deadline, boot(continuation(card)).end);
    ASSERT_EQ(JRW_SDQ_WORKFLOW_COMPLETE, value("end.workflow")) << "reason " << value("end.reason");
    const long long operations = value("end.operations");
    ASSERT_GT(operations, 5 * 2 * 2 * VEEPROM_BLOCKS_PER_STRUCTURE - 1);
    for (const std::uint64_t k : cut_points(1, static_cast<std::uint64_t>(operations))) {
        for (const bool torn : {false, true}) {
            const std::string what = "cut at operation " + std::to_string(k) + (torn ? ", torn" : "");
            copy_folder(snapshot_data, data);
            copy_card(snapshot_card, card);
            arm_data_flash_cut(k, torn);
            ASSERT_EQ(sim::BootEnd::PowerCut, boot(continuation(card)).end) << what;
            check_power_on_after_cut(card, what);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    std::printf("after the controlled cut: %d cut points checked\n", checked);
}

} // namespace
} // namespace tlq::test
