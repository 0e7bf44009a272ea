// The full qualification run on the whole firmware, started by a test host through its RAM words
// on a blank card: the identity, the scrub of the whole card, the commissioning, the lane and wrap
// diagnostics, then the controlled power cut of step 6 (the unit saves its checkpoint and holds;
// the power is cut where it holds), the reboot that restores the run from its journal and runs
// the recovery, and the rest of the run to its verdict. The card is read back afterwards. And a
// checkpoint the data flash refuses: step 6 fails, and a cut afterwards is no controlled cut, also
// when one copy of the configuration took the checkpoint before the flash failed.
#include <map>

#include "qualification/Jrw2Endurance.h"
#include "qualification/JrwFaultDevices.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "sim/core/power.h"
#include "sim/devices/data_flash.h"
#include "tests/qualification/qualification_boot.h"

namespace tlq::test {
namespace {

void cut_power(void*) {
    sim::power().power_cut_now();
}

bool qualification_ended() {
    S_JrwSdQualificationStatus s;
    SdCardGetJrwQualificationStatus(&s);
    return s.WorkflowState == JRW_SDQ_WORKFLOW_COMPLETE || s.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED;
}

// As a test host does: starts a full run without session flags, then waits until step 6's
// power-cut diagnostic has failed or holds for the cut, or the run has ended; whether it did.
bool start_and_wait_for_the_checkpoint() {
    wait_for_sd_service();
    tx_thread_sleep(100);
    gJrwSdQualificationSessionFlagsCommand = 0;
    gJrwSdQualificationSessionStartCommand = JRW_SDQ_SESSION_START_CONFIRMATION;
    return wait_until(
        [] {
            S_JrwPowerCutDiagnosticStatus p;
            SdCardGetJrwPowerCutDiagnosticStatus(&p);
            return p.State == JRW_POWER_CUT_DIAGNOSTIC_FAILED ||
                   p.State == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER || qualification_ended();
        },
        25000);
}

std::uint32_t g_flags; // the session flags the host starts the run with
std::uint32_t g_end_wait_ticks;

class FullRunBoot : public SdServiceBoot {
  public:
    // A full run with `flags` started by a host on `card`, held at the controlled power cut of
    // step 6 and cut there; the run's id.
    long long cut_at_the_recovery_step(const std::string& card, std::uint32_t flags);
    void run_to_the_verdict(std::uint32_t flags, sim::Nanos second_boot, std::uint32_t end_wait_ticks);
    sim::BootEnd refuse_checkpoint_after_its_first_copy(const std::string& card, bool sound_again);
    void boot_again_interrupted_without_replay(const std::string& card, long long run);
};

long long FullRunBoot::cut_at_the_recovery_step(const std::string& card, std::uint32_t flags) {
    g_flags = flags;

    FirmwareScenario first;
    first.run_for = 300 * kS;
    first.before_start = [card] { sim::board().sd_card().insert(card); };
    first.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(100);
        // As a test host does: the flags, then the start word.
        gJrwSdQualificationSessionFlagsCommand = g_flags;
        gJrwSdQualificationSessionStartCommand = JRW_SDQ_SESSION_START_CONFIRMATION;
        const bool held = wait_until(
            [] {
                S_JrwPowerCutDiagnosticStatus p;
                SdCardGetJrwPowerCutDiagnosticStatus(&p);
                return p.State == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER || qualification_ended();
            },
            25000);
        report_value("held", held ? 1 : 0);
        report_qualification("held.");
        uint64_t sequence = 0;
        uint32_t boundary = 0;
        report_value("held.checkpoint", jrwSdqPowerCheckpointState(&sequence, &boundary));
        report_value("held.checkpoint_sequence", static_cast<long long>(sequence));
        report_value("held.checkpoint_boundary", boundary);
        if (held && !qualification_ended()) {
            sim::clock().schedule_hardware(sim::clock().now() + 2 * kS, 0, cut_power, nullptr, "power cut");
        }
    };
    EXPECT_EQ(sim::BootEnd::PowerCut, boot(first).end)
        << "workflow " << value("held.workflow") << " reason " << value("held.reason") << " step "
        << value("held.step");
    EXPECT_EQ(JRW_SDQ_WORKFLOW_RUNNING, value("held.workflow"));
    EXPECT_EQ(6, value("held.step"));
    EXPECT_EQ(0x3F, value("held.mask"));
    EXPECT_EQ(JRW_SDQ_POWER_CHECKPOINT_CUT_READY, value("held.checkpoint"));
    EXPECT_EQ(1, value("held.checkpoint_boundary"));
    const long long run = value("held.run");
    // The checkpoint reached the data flash before the unit held.
    const StoredConfigWords stored = newest_config_words(dir.path());
    EXPECT_EQ(JRW_SDQ_POWER_CHECKPOINT_MAGIC, stored.checkpoint[0]);
    EXPECT_EQ(static_cast<std::uint32_t>(run), stored.checkpoint[2]);
    EXPECT_EQ(JRW_SDQ_POWER_CHECKPOINT_CUT_READY, stored.checkpoint[8]);
    EXPECT_EQ(JRW_SDQ_JOURNAL_MAGIC, stored.journal[0]);
    return run;
}

void FullRunBoot::run_to_the_verdict(std::uint32_t flags, sim::Nanos second_boot,
                                     std::uint32_t end_wait_ticks) {
    g_end_wait_ticks = end_wait_ticks;
    const std::string card = blank_card("card.img", 0x91);
    const long long run = cut_at_the_recovery_step(card, flags);
    FirmwareScenario second;
    second.run_for = second_boot;
    second.before_start = [card] { sim::board().sd_card().insert(card); };
    second.extra_thread = [] {
        wait_for_sd_service();
        wait_until([] {
            S_JrwPowerCutDiagnosticStatus p;
            SdCardGetJrwPowerCutDiagnosticStatus(&p);
            return p.State == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED ||
                   p.State == JRW_POWER_CUT_DIAGNOSTIC_FAILED;
        });
        S_JrwPowerCutDiagnosticStatus p;
        SdCardGetJrwPowerCutDiagnosticStatus(&p);
        report_value("recovery", p.State);
        report_value("recovery.absent", p.InterruptedRecordAbsent);
        wait_until(qualification_ended, g_end_wait_ticks);
        report_value("end.at_s", static_cast<long long>(sim::clock().now() / kS));
        tx_thread_sleep(50);
        report_qualification("end.");
        report_sd_state("end.");
        const S_Jrw2EnduranceBaselineStatus& e = gJrw2EnduranceBaselineStatus;
        report_value("endurance.state", e.State);
        report_value("endurance.verified", e.RecordsVerified);
        report_value("endurance.checkpoint", e.Checkpoint);
        report_value("endurance.proof", e.TerminalProof);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(second).end);
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED, value("recovery"));
    EXPECT_EQ(1, value("recovery.absent"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_COMPLETE, value("end.workflow"))
        << "reason " << value("end.reason") << " step " << value("end.step") << " at " << value("end.at_s")
        << " s";
    EXPECT_EQ(run, value("end.run"));
    EXPECT_EQ(10, value("end.step"));
    EXPECT_EQ(0x3FF, value("end.mask"));
    for (int step = 0; step < 10; ++step) {
        SCOPED_TRACE(step);
        if (step == 7 && (flags & JRW_SDQ_SESSION_INCLUDE_487) == 0) {
            EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, value("end.result7"));
            EXPECT_EQ(JRW_SDQ_REASON_OPERATOR_BYPASS, value("end.why7"));
        } else {
            EXPECT_EQ(JRW_SDQ_RESULT_PASS, value("end.result" + std::to_string(step)));
        }
    }
    EXPECT_EQ(JRW_SDQ_DISPOSITION_EVIDENCE_INCOMPLETE, value("end.disposition"));
    EXPECT_EQ(0, value("end.journal"));
    // The card left in the qualification layout is given up for logging.
    EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("end.card"));
    EXPECT_EQ(JRW_MEDIA_CONTENT_QUALIFICATION_LAYOUT, value("end.content"));
    for (const int copy : {0, 1}) {
        const StoredConfigWords words = stored_config_words(dir.path(), copy);
        EXPECT_EQ(0u, words.journal[0]) << copy;
        EXPECT_EQ(0u, words.checkpoint[0]) << copy;
    }
    // The card holds the qualification layout's records, the last of them the recovery's.
    std::vector<StoredRecord> records;
    ASSERT_EQ(JRW_STATUS_OK, read_store(card, records));
    ASSERT_FALSE(records.empty());
    S_LogRecord last;
    std::memcpy(&last, records.back().payload.data(), sizeof(last));
    const bool endurance = (flags & JRW_SDQ_SESSION_INCLUDE_487) != 0;
    EXPECT_EQ(endurance ? JRW2_ENDURANCE_BASELINE_COMPLETED : JRW2_ENDURANCE_BASELINE_IDLE,
              value("endurance.state"));
    EXPECT_EQ(endurance ? 129600 : 0, value("endurance.verified"));
    EXPECT_EQ(endurance ? 5 : 0, value("endurance.checkpoint"));
    if (endurance) {
        // The endurance run's last record (number 129,599) is on the card.
        bool found = false;
        for (const StoredRecord& r : records) {
            S_LogRecord l;
            std::memcpy(&l, r.payload.data(), sizeof(l));
            found = found || (l.Spares[0] == JRW2_ENDURANCE_RECORD_MARKER && l.Spares[1] == 129599u);
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(FullRunBoot, ControlledPowerCycleAndTheRunToItsVerdict) {
    run_to_the_verdict(0, 200 * kS, 15000);
}

// The same run with the endurance step: 129,600 records written and read back at step 7, at least
// a tick each, between the recovery and the second scrub. The verdict comes at about 1,790 s; on
// the schedule exploration's slowest CPU most work units take a tick more and it comes at about
// 2,760 s.
TEST_F(FullRunBoot, RunWithTheEnduranceStepToItsVerdict) {
    run_to_the_verdict(JRW_SDQ_SESSION_INCLUDE_487, 3600 * kS, 350000);
}

// The power cut during the endurance step: the endurance run does not survive the reboot, and the
// restored run ends blocked at step 7 as interrupted (the step is not replayed).
TEST_F(FullRunBoot, PowerCutDuringTheEnduranceStepEndsTheRunInterrupted) {
    const std::string card = blank_card("card.img", 0x92);
    const long long run = cut_at_the_recovery_step(card, JRW_SDQ_SESSION_INCLUDE_487);
    FirmwareScenario second;
    second.run_for = 300 * kS;
    second.before_start = [card] { sim::board().sd_card().insert(card); };
    second.extra_thread = [] {
        wait_for_sd_service();
        const bool writing = wait_until(
            [] {
                S_Jrw2EnduranceBaselineStatus e;
                SdCardGetJrw2EnduranceBaselineStatus(&e);
                return e.RecordsVerified >= 1000;
            },
            20000);
        report_value("writing", writing ? 1 : 0);
        report_qualification("writing.");
        if (writing) {
            sim::clock().schedule_hardware(sim::clock().now() + kS / 3, 0, cut_power, nullptr, "power cut");
        }
    };
    ASSERT_EQ(sim::BootEnd::PowerCut, boot(second).end);
    EXPECT_EQ(JRW_SDQ_WORKFLOW_RUNNING, value("writing.workflow"));
    EXPECT_EQ(7, value("writing.step"));

    FirmwareScenario third;
    third.run_for = 60 * kS;
    third.before_start = [card] { sim::board().sd_card().insert(card); };
    third.extra_thread = [] {
        wait_for_sd_service();
        wait_until(qualification_ended, 3000);
        report_qualification("end.");
        S_Jrw2EnduranceBaselineStatus e;
        SdCardGetJrw2EnduranceBaselineStatus(&e);
        report_value("endurance.state", e.State);
        report_value("endurance.verified", e.RecordsVerified);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(third).end);
    EXPECT_EQ(run, value("end.run"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_BLOCKED, value("end.workflow"));
    EXPECT_EQ(JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, value("end.reason"));
    EXPECT_EQ(7, value("end.step"));
    EXPECT_EQ(0x7F, value("end.mask"));
    EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, value("end.result7"));
    EXPECT_EQ(JRW2_ENDURANCE_BASELINE_IDLE, value("endurance.state"));
    EXPECT_EQ(0, value("endurance.verified"));
}

// Boots again on `card` after a cut during step 6 that no checkpoint covered: run `run` comes back
// blocked at the step, interrupted without a replay, and no power-cut recovery is issued.
void FullRunBoot::boot_again_interrupted_without_replay(const std::string& card, long long run) {
    FirmwareScenario second;
    second.run_for = 20 * kS;
    second.before_start = [card] { sim::board().sd_card().insert(card); };
    second.extra_thread = [] {
        wait_for_sd_service();
        wait_until(qualification_ended, 1500);
        report_qualification("restored.");
        S_JrwPowerCutDiagnosticStatus p;
        SdCardGetJrwPowerCutDiagnosticStatus(&p);
        report_value("recovery", p.State);
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(second).end);
    EXPECT_EQ(run, value("restored.run"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_BLOCKED, value("restored.workflow"));
    EXPECT_EQ(JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, value("restored.reason"));
    EXPECT_EQ(6, value("restored.step"));
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_IDLE, value("recovery")); // no recovery was issued
}

// The data flash refuses the checkpoint of step 6 (its writes fail from the interrupted record's
// write on): the diagnostic fails at the checkpoint's persistence instead of holding, and no
// cut-ready checkpoint stays in the live record. A later save (an operator's setting, with the
// flash sound again) and a power cut then bring the run back as interrupted, not as a controlled
// cut whose recovery would judge step 6.
TEST_F(FullRunBoot, RefusedCheckpointFailsTheStepAndLeavesNoControlledCut) {
    const std::string card = blank_card("card.img", 0x93);
    sim::board().data_flash().faults() = {};
    FirmwareScenario first;
    first.run_for = 300 * kS;
    first.before_start = [card] {
        sim::board().sd_card().insert(card);
        // The interrupted record's data block is about to be written: from here on every write of
        // configuration copy 0 fails.
        sim::board().sd_card().before_write() = [](std::uint64_t, std::uint32_t sector) {
            const std::uint64_t target = gJrwPowerCutDevice.target_block;
            if (target != 0 && sector == gJrwQualification.adapter.first_sector + target) {
                sim::board().data_flash().faults().fail_write_block = 5;
            }
        };
    };
    first.extra_thread = [] {
        const bool ended = start_and_wait_for_the_checkpoint();
        report_value("ended", ended ? 1 : 0);
        // The job step ends: the interrupted append returns and the diagnostic takes its devices off.
        wait_until([] { return !jrwPowerCutInstalled(); });
        tx_thread_sleep(1);
        S_JrwPowerCutDiagnosticStatus p;
        SdCardGetJrwPowerCutDiagnosticStatus(&p);
        report_value("cut.state", p.State);
        report_value("cut.step", p.FirstFailureStep);
        report_value("live.checkpoint", jrwSdqPowerCheckpointState(nullptr, nullptr));
        report_value("live.magic", gRamConfig.Sys_SystemSpares[JRW_SDQ_POWER_CHECKPOINT_MAGIC_I]);
        // The flash sound again, and a save of anyone's: what the live record holds is committed.
        wait_until([] {
            S_ConfigPersistenceStatus s;
            AppConfigGetPersistenceStatus(&s);
            return gIsSaveConfigToEeprom == 0 && s.Terminal == 1;
        });
        sim::board().data_flash().faults().fail_write_block = -1;
        S_ConfigPersistenceStatus before;
        AppConfigGetPersistenceStatus(&before);
        gIsSaveConfigToEeprom = 1;
        const bool saved = wait_until([&before] {
            S_ConfigPersistenceStatus s;
            AppConfigGetPersistenceStatus(&s);
            return s.Transaction != before.Transaction && s.State == CONFIG_PERSISTENCE_COMMITTED;
        });
        report_value("saved", saved ? 1 : 0);
        // The run held its step until a save committed the cleared words: it goes on at its next pass.
        wait_for_workflow(JRW_SDQ_WORKFLOW_RUNNING, 100);
        report_qualification("before_cut.");
        sim::clock().schedule_hardware(sim::clock().now() + kS, 0, cut_power, nullptr, "power cut");
    };
    EXPECT_EQ(sim::BootEnd::PowerCut, boot(first).end);
    sim::board().sd_card().before_write() = nullptr;
    sim::board().data_flash().faults() = {};
    ASSERT_EQ(1, value("ended"));
    EXPECT_EQ(JRW_POWER_CUT_DIAGNOSTIC_FAILED, value("cut.state"));
    EXPECT_EQ(JRW_POWER_CUT_FAIL_CHECKPOINT_PERSISTENCE, value("cut.step"));
    EXPECT_EQ(0, value("live.checkpoint"));
    EXPECT_EQ(0, value("live.magic"));
    EXPECT_EQ(1, value("saved"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_RUNNING, value("before_cut.workflow"));
    EXPECT_EQ(6, value("before_cut.step"));
    const long long run = value("before_cut.run");
    for (const int copy : {0, 1}) {
        EXPECT_NE(JRW_SDQ_POWER_CHECKPOINT_MAGIC, stored_config_words(dir.path(), copy).checkpoint[0])
            << copy;
    }

    boot_again_interrupted_without_replay(card, run);
    EXPECT_EQ(JRW_SDQ_RESULT_NOT_RUN, value("restored.result6"));
}

// The configuration copy a save writes second: the one holding the newest valid record.
int copy_written_second() {
    const bool valid0 = configBlockIsValid(0);
    const bool valid1 = configBlockIsValid(1);
    if (valid0 && valid1) {
        return generationIsNewer(configBlock(0)->Copy.Record.Sys_UpdateCount,
                                 configBlock(1)->Copy.Record.Sys_UpdateCount)
                   ? 0
                   : 1;
    }
    return valid0 ? 0 : 1;
}

// The data flash takes the first copy of step 6's checkpoint save, then fails every write into the
// other copy: the save fails, the checkpoint is refused, and yet one copy holds it cut ready (each
// save after it writes the failing copy first and ends there). The cleared words are saved before
// the step goes on: the run waits (pausing) and asks for a save again after each failed one.
// Sound again in time, the flash takes them, and a cut afterwards brings the run back interrupted,
// not as a controlled cut whose recovery would judge step 6; never sound again, the run ends
// blocked, "journal persistence failed", within the time limit.
bool g_flash_sound_again; // 20 s after the refusal

// The first boot of a full run whose checkpoint the data flash refuses after taking its first copy;
// the end of the boot.
sim::BootEnd FullRunBoot::refuse_checkpoint_after_its_first_copy(const std::string& card, bool sound_again) {
    g_flash_sound_again = sound_again;
    sim::board().data_flash().faults() = {};
    FirmwareScenario first;
    first.run_for = 300 * kS;
    first.before_start = [card] {
        sim::board().sd_card().insert(card);
        // The interrupted record's data block is about to be written: from here on every write into
        // the copy a save writes second fails.
        sim::board().sd_card().before_write() = [](std::uint64_t, std::uint32_t sector) {
            const std::uint64_t target = gJrwPowerCutDevice.target_block;
            sim::DataFlash::Faults& faults = sim::board().data_flash().faults();
            if (target != 0 && sector == gJrwQualification.adapter.first_sector + target &&
                faults.fail_write_block < 0) {
                const std::uint32_t copy = copy_written_second();
                faults.fail_write_block = static_cast<int>(
                    (configCopyAddress(copy) - sim::DataFlash::kBaseAddress) / sim::DataFlash::kBlockSize);
            }
        };
    };
    first.extra_thread = [] {
        const bool refused = start_and_wait_for_the_checkpoint();
        S_JrwPowerCutDiagnosticStatus p;
        SdCardGetJrwPowerCutDiagnosticStatus(&p);
        report_value("refused", refused && p.State == JRW_POWER_CUT_DIAGNOSTIC_FAILED ? 1 : 0);
        tx_thread_sleep(2000); // every save of these 20 s fails
        report_qualification("failing.");
        if (g_flash_sound_again) {
            sim::board().data_flash().faults().fail_write_block = -1;
            tx_thread_sleep(1000);
            report_qualification("before_cut.");
            sim::clock().schedule_hardware(sim::clock().now() + kS, 0, cut_power, nullptr, "power cut");
        } else {
            wait_until(qualification_ended, 6000);
            report_qualification("end.");
        }
    };
    const sim::BootEnd end = boot(first).end;
    sim::board().sd_card().before_write() = nullptr;
    sim::board().data_flash().faults() = {};
    return end;
}

// Sound again in time, the flash takes the cleared words, and a cut afterwards brings the run back
// interrupted, not as a controlled cut whose recovery would judge step 6.
TEST_F(FullRunBoot, CheckpointRefusedAfterItsFirstCopyIsClearedBeforeTheStepGoesOn) {
    const std::string card = blank_card("card.img", 0x94);
    ASSERT_EQ(sim::BootEnd::PowerCut, refuse_checkpoint_after_its_first_copy(card, true));
    ASSERT_EQ(1, value("refused"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_PAUSING, value("failing.workflow"));
    EXPECT_EQ(6, value("failing.step"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_RUNNING, value("before_cut.workflow"));
    EXPECT_EQ(6, value("before_cut.step"));
    boot_again_interrupted_without_replay(card, value("before_cut.run"));
}

// The same with the flash failing for good: no save commits the cleared words, and the run ends
// blocked, "journal persistence failed", within the journal's time limit (60 s).
TEST_F(FullRunBoot, CheckpointRefusedAfterItsFirstCopyWithTheFlashFailingBlocksTheRun) {
    const std::string card = blank_card("card.img", 0x95);
    ASSERT_EQ(sim::BootEnd::Deadline, refuse_checkpoint_after_its_first_copy(card, false));
    ASSERT_EQ(1, value("refused"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_PAUSING, value("failing.workflow"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_BLOCKED, value("end.workflow"));
    EXPECT_EQ(JRW_SDQ_REASON_JOURNAL_PERSISTENCE_FAILED, value("end.reason"));
    EXPECT_EQ(6, value("end.step"));
}
} // namespace
} // namespace tlq::test
