// The endurance baseline run on the whole firmware, in virtual time: a test host starts it through
// the API table with this boot's witness and the card's identity and follows its status; the
// virtual time and the card's block writes are taken at each checkpoint. By default the host holds
// the run at the first checkpoint (1,440 records) and stops it; with TLQ_ENDURANCE_FULL=1 the run
// goes to its end (129,600 records, scripts/endurance-baseline.sh prints the figures).
#include <cstdlib>
#include <cstring>

#include "qualification/Jrw2Endurance.h"
#include "tests/qualification/qualification_boot.h"

namespace tlq::test {
namespace {

bool g_full;

std::uint64_t blocks_written() {
    return sim::board().sd_card().counters().blocks_written;
}

void report_figures(const std::string& prefix, const S_Jrw2EnduranceBaselineStatus& e) {
    report_value(prefix + "verified", e.RecordsVerified);
    report_value(prefix + "ms", static_cast<long long>(sim::clock().now() / sim::kMillisecond));
    report_value(prefix + "blocks", static_cast<long long>(blocks_written()));
}

void host(void) {
    wait_for_sd_service();
    tx_thread_sleep(100);
    S_Jrw2EnduranceBaselineStatus e;
    gJrw2EnduranceBaselineApi.GetStatus(&e);
    S_SdCardIdentity identity;
    SdCardGetIdentity(&identity);
    S_Jrw2EnduranceBaselineRequest r{};
    r.AbiVersion = gJrw2EnduranceBaselineApi.AbiVersion;
    r.ProfileVersion = 1;
    r.SafeStateConfirmation = JRW2_ENDURANCE_BASELINE_SAFE_STATE_TOKEN;
    // Hold once the first checkpoint is reached, unless the whole run is asked for.
    r.Reserved = g_full ? 0u : JRW2_ENDURANCE_BASELINE_S4_HOLD_PREFIX | JRW2_ENDURANCE_BASELINE_S4_REGION_AT;
    r.RequestId[0] = 0x484F5354; // "HOST"
    r.RunId[0] = 0x52554E31;     // "RUN1"
    std::memcpy(r.BootSessionWitness, e.BootSessionWitness, sizeof(r.BootSessionWitness));
    std::memcpy(r.ProfileSha256, gJrw2EnduranceProfileSha256, 32);
    std::memset(r.FirmwareBundleSha256, 0x11, 32);
    std::memset(r.FirmwareArtifactSha256, 0x22, 32);
    std::memset(r.DiagnosticMappingSha256, 0x33, 32);
    std::memcpy(r.CidRaw, identity.Raw, 16);
    r.AuthorizationExpiresAt = static_cast<std::uint64_t>(gSeconds2017) + 345600u;
    r.HeartbeatDeadlineTicks = 500;
    r.StopDeadlineTicks = 500;
    report_value("start", gJrw2EnduranceBaselineApi.Start(&r));
    report_figures("start.", e);
    std::uint32_t reached = 0;
    const std::uint32_t last = g_full ? JRW2_ENDURANCE_CHECKPOINT_COUNT : 1u;
    while (reached < last) {
        tx_thread_sleep(10);
        gJrw2EnduranceBaselineApi.GetStatus(&e);
        while (reached < e.Checkpoint) {
            report_figures("checkpoint" + std::to_string(reached) + ".", e);
            ++reached;
        }
        if (!jrw2EnduranceStateIsActive(e.State) && e.State != JRW2_ENDURANCE_BASELINE_IDLE) {
            break;
        }
    }
    if (!g_full) {
        tx_thread_sleep(100);
        report_value("stop", gJrw2EnduranceBaselineApi.Stop(r.RequestId, r.RunId, 1));
    }
    tx_thread_sleep(100);
    gJrw2EnduranceBaselineApi.GetStatus(&e);
    report_value("end.state", e.State);
    report_value("end.reason", e.TerminalReason);
    report_value("end.verified", e.RecordsVerified);
    report_value("end.checkpoint", e.Checkpoint);
    report_value("end.proof", e.TerminalProof);
    report_value("end.max_append_ticks", e.MaxAppendTicks);
    report_value("end.max_read_ticks", e.MaxReadTicks);
    report_value("end.run_ticks", e.EndTick - e.StartTick);
    report_value("end.log_records", static_cast<long long>(gSdLogRecordsCompleted));
    report_value("end.log_dropped", static_cast<long long>(gSdLogRecordsDropped));
}

class EnduranceRun : public SdServiceBoot {};

TEST_F(EnduranceRun, BaselineOnTheUnit) {
    const char* full = std::getenv("TLQ_ENDURANCE_FULL");
    g_full = full != nullptr && std::strcmp(full, "1") == 0;
    const std::string card = commissioned_card("card.img", 0x77);
    FirmwareScenario s;
    s.run_for = (g_full ? 3000 : 120) * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = host;
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    ASSERT_EQ(0, value("start"));
    const std::uint32_t records =
        g_full ? JRW2_ENDURANCE_BASELINE_RECORDS_TARGET : gJrw2EnduranceCheckpoints[0];
    EXPECT_EQ(g_full ? JRW2_ENDURANCE_BASELINE_COMPLETED : JRW2_ENDURANCE_BASELINE_STOPPED_CLEAN,
              value("end.state"))
        << "reason " << value("end.reason") << " verified " << value("end.verified");
    EXPECT_EQ(records, value("end.verified"));
    EXPECT_EQ(g_full ? 5 : 1, value("end.checkpoint"));
    EXPECT_EQ(JRW2_ENDURANCE_BASELINE_TERMINAL_ALL, value("end.proof"));
    // Each checkpoint reached at least a tick a record after the start.
    long long previous = value("start.ms");
    for (std::uint32_t i = 0; i < (g_full ? JRW2_ENDURANCE_CHECKPOINT_COUNT : 1u); ++i) {
        SCOPED_TRACE(i);
        const long long at = value("checkpoint" + std::to_string(i) + ".ms");
        EXPECT_GE(at - value("start.ms"), 10ll * gJrw2EnduranceCheckpoints[i]);
        EXPECT_GT(at, previous);
        previous = at;
    }
    // The cost in block writes per record (the log's own records included) at each checkpoint, and
    // the virtual time it took: the figures scripts/endurance-baseline.sh shows.
    for (std::uint32_t i = 0; i < (g_full ? JRW2_ENDURANCE_CHECKPOINT_COUNT : 1u); ++i) {
        const std::string c = "checkpoint" + std::to_string(i) + ".";
        const double records_then = static_cast<double>(value(c + "verified"));
        std::printf(
            "checkpoint %u: %lld records verified after %.1f s virtual, %.2f blocks written per record\n",
            i + 1, value(c + "verified"), (value(c + "ms") - value("start.ms")) / 1000.0,
            (value(c + "blocks") - value("start.blocks")) / records_then);
    }
    std::printf("run: %lld ticks, longest append %lld ticks, longest read %lld ticks, log records %lld "
                "(dropped %lld)\n",
                value("end.run_ticks"), value("end.max_append_ticks"), value("end.max_read_ticks"),
                value("end.log_records"), value("end.log_dropped"));
    const long long blocks = value("checkpoint0.blocks") - value("start.blocks");
    EXPECT_GT(blocks, 0);
}

} // namespace
} // namespace tlq::test
