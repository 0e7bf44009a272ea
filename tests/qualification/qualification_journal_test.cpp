// The journal in the configuration record across reboots, its saves through the Misc thread's
// configuration save (a retry of a failed save, a save that never ends), on the whole firmware;
// and the power checkpoint saved at the armed boundary against a configuration writer that is
// busy, never answers, fails or is left by an abort.
#include "platform/kernel/host/tx_sim.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdqInternal.h"
#include "tests/qualification/qualification_boot.h"
#include "tests/qualification/qualification_unit.h"
#include "tests/support/exploration.h"

namespace tlq::test {
namespace {

class QualificationJournalBoot : public SdServiceBoot {};

// A run interrupted by a reboot comes back from its journal (blocked: its step is not replayed)
// and keeps its journal until it is abandoned; the operator's abandon is carried out by the SD
// Card Thread and erases the journal in both copies.
TEST_F(QualificationJournalBoot, RunSurvivesARebootUntilAbandoned) {
    const std::string card = commissioned_card("card.img", 0x51);

    FirmwareScenario first;
    first.run_for = 6 * kS;
    first.before_start = [card] { sim::board().sd_card().insert(card); };
    first.extra_thread = [] {
        wait_for_sd_service();
        report_value("request",
                     SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB, 0, 0));
        report_value("running", wait_for_workflow(JRW_SDQ_WORKFLOW_RUNNING) ? 1 : 0);
    };
    first.at_end = [] { report_qualification("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(first).end);
    ASSERT_EQ(0, value("request"));
    ASSERT_EQ(1, value("running"));
    const long long run = value("end.run");
    EXPECT_NE(0, run);
    const StoredConfigWords stored = newest_config_words(dir.path());
    EXPECT_EQ(JRW_SDQ_JOURNAL_MAGIC, stored.journal[0]);
    EXPECT_EQ(0x2u | 1u << 4 | 1u << 7 | 1u << 9, stored.journal[1]); // active, single leaf 1
    EXPECT_EQ(static_cast<std::uint32_t>(run), stored.journal[2]);

    FirmwareScenario second;
    second.run_for = 6 * kS;
    second.before_start = [card] { sim::board().sd_card().insert(card); };
    second.extra_thread = [] {
        wait_for_sd_service();
        report_value("restored", wait_for_workflow(JRW_SDQ_WORKFLOW_BLOCKED) ? 1 : 0);
        report_qualification("restored.");
        report_value("new_request", SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_IDENTITY, 0, 0));
        report_value("abandon", SdCardAbandonJrwQualification(JRW_SDQ_ABANDON_CONFIRMATION));
        wait_until([] { return gRamConfig.Log_Spares[0] == 0 && gIsSaveConfigToEeprom == 0; });
        wait_for_workflow(JRW_SDQ_WORKFLOW_BLOCKED);
    };
    second.at_end = [] { report_qualification("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(second).end);
    EXPECT_EQ(1, value("restored"));
    EXPECT_EQ(JRW_SDQ_REASON_INTERRUPTED_NO_REPLAY, value("restored.reason"));
    EXPECT_EQ(run, value("restored.run"));
    EXPECT_EQ(1, value("restored.leaf"));
    EXPECT_EQ(JRW_SDQ_RESUME_CHECKS, value("restored.resume"));
    EXPECT_EQ(0x1D, value("new_request"));
    EXPECT_EQ(0, value("abandon"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_BLOCKED, value("end.workflow"));
    EXPECT_EQ(JRW_SDQ_REASON_OPERATOR_ABANDONED, value("end.reason"));
    EXPECT_EQ(0, value("end.sequence") & 1);
    for (const int copy : {0, 1}) {
        const StoredConfigWords words = stored_config_words(dir.path(), copy);
        for (const std::uint32_t w : words.journal) {
            EXPECT_EQ(0u, w) << "copy " << copy;
        }
    }

    FirmwareScenario third;
    third.run_for = 3 * kS;
    third.before_start = [card] { sim::board().sd_card().insert(card); };
    third.extra_thread = [] {
        wait_for_sd_service();
        report_value("request", SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_IDENTITY, 0, 0));
        wait_for_workflow(JRW_SDQ_WORKFLOW_COMPLETE);
    };
    third.at_end = [] { report_qualification("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(third).end);
    EXPECT_EQ(0, value("request"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_COMPLETE, value("end.workflow"));
}

// The journal is written while the configuration save in flight failed and waits for its retry:
// the retry (the same transaction) carries the journal, and its commit lets the run go on.
TEST_F(QualificationJournalBoot, RetryOfTheSaveInFlightCarriesTheJournal) {
    const std::string card = commissioned_card("card.img", 0x52);
    FirmwareScenario s;
    s.run_for = 20 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        wait_for_sd_service();
        tx_thread_sleep(300); // the SD Card Thread in its idle passes (its start-up's chart load done)
        // A save whose first attempt fails after a long erase; this thread runs again only once
        // the Misc thread waits for its retry.
        sim::DataFlash& flash = sim::board().data_flash();
        flash.timing().erase_per_block = 50 * kMs;
        flash.faults().fail_write_block = 5;
        gIsSaveConfigToEeprom = 1;
        tx_thread_sleep(2);
        S_ConfigPersistenceStatus p;
        AppConfigGetPersistenceStatus(&p);
        report_value("state_at_request", p.State);
        report_value("attempt_at_request", p.Attempt);
        flash.faults().fail_write_block = -1;
        report_value("request", SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_IDENTITY, 0, 0));
        wait_for_workflow(JRW_SDQ_WORKFLOW_COMPLETE, 1000);
    };
    s.at_end = [] { report_qualification("end."); };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    ASSERT_EQ(CONFIG_PERSISTENCE_RETRY_PENDING, value("state_at_request"));
    ASSERT_EQ(1, value("attempt_at_request"));
    EXPECT_EQ(0, value("request"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_COMPLETE, value("end.workflow"));
    EXPECT_EQ(JRW_SDQ_RESULT_PASS, value("end.result0"));
    EXPECT_EQ(0, value("end.journal"));
}

// A journal save that never ends blocks the run within its time limit, with the persistence
// failure as its reason; a saved run can then be abandoned.
TEST(QualificationJournalSave, SaveThatNeverEndsBlocksTheRun) {
    static ScenarioThread operator_thread;
    static std::uint32_t answer_request;
    static std::uint32_t state_before_limit;
    static std::uint32_t state_after_limit;
    static std::uint32_t reason_after_limit;
    static std::uint32_t answer_abandon;
    tlq::test::run_on_threads(1, 200 * sim::kSecond, [](void*) {
        operator_thread.start("SD Card Thread", 14, [](ULONG) {
            gSdCardIdentity.Available = 1;
            gSdCardDetectionStatus.IdentityValid = 1;
            gSdCardDetectionStatus.SectorReadValid = 1;
            gSdCardDetectionStatus.State = SD_CARD_DETECTION_READY;
            QualificationUnit::set_persistence(1, 1, CONFIG_PERSISTENCE_COMMITTED, 1, 1);
            SdCardInitializeJrwQualification();
            answer_request = SdCardRequestJrwQualificationSession(JRW_SDQ_SERVICE_IDENTITY, 0, 0);
            // No configuration save ever runs.
            for (std::uint32_t tick = 0; tick < JRW_SDQ_JOURNAL_SAVE_TIMEOUT_TICKS - 10; tick += 10) {
                SdCardServiceJrwQualification();
                tx_thread_sleep(10);
            }
            state_before_limit = gJrwSdQualificationStatus.WorkflowState;
            for (std::uint32_t tick = 0; tick < 200; tick += 10) {
                SdCardServiceJrwQualification();
                tx_thread_sleep(10);
            }
            state_after_limit = gJrwSdQualificationStatus.WorkflowState;
            reason_after_limit = gJrwSdQualificationStatus.TerminalReason;
            answer_abandon = SdCardAbandonJrwQualification(JRW_SDQ_ABANDON_CONFIRMATION);
            for (;;) {
                tx_thread_sleep(100);
            }
        });
    });
    EXPECT_EQ(0u, answer_request);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_PAUSING), state_before_limit);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_WORKFLOW_BLOCKED), state_after_limit);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_SDQ_REASON_JOURNAL_PERSISTENCE_FAILED), reason_after_limit);
    EXPECT_EQ(0u, answer_abandon);
}

// The power checkpoint of step 6 against the configuration writer, played by a stand-in for the
// Misc thread: a writer that stays busy, a save that never ends, a save that fails, an abort during
// the wait, and a save that commits. A checkpoint that is not confirmed leaves no cut-ready words
// in the live record (a later save, or the one in flight, would otherwise commit them, and a cut
// before the run's terminal save would bring a failed step back as a controlled cut): they are
// cleared and saved again.
TEST(QualificationCheckpointSave, ARefusedCheckpointLeavesNoCutReadyWords) {
    enum Writer : std::uint8_t { Busy, Silent, Fails, Silent_Then_Abort, Commits };
    struct Case {
        const char* name;
        Writer writer;
        bool held;                // the diagnostic may hold for the cut
        std::uint32_t ticks;      // the wait the checkpoint took
        std::uint32_t checkpoint; // the checkpoint the live words hold afterwards
        std::uint32_t magic;      // word 3 afterwards
        std::uint32_t save_asked; // a save asked for afterwards
    };
    static const Case cases[] = {
        {"writer busy for the whole wait", Busy, false, JRW_SDQ_POWER_CHECKPOINT_TIMEOUT_TICKS, 0, 0, 1},
        {"commit never seen", Silent, false, JRW_SDQ_POWER_CHECKPOINT_TIMEOUT_TICKS, 0, 0, 1},
        {"save failed", Fails, false, 1, 0, 0, 1},
        {"abort during the wait", Silent_Then_Abort, false, 100, 0, 0, 1},
        {"save committed", Commits, true, 1, JRW_SDQ_POWER_CHECKPOINT_CUT_READY,
         JRW_SDQ_POWER_CHECKPOINT_MAGIC, 0},
    };
    static ScenarioThread sd_thread;
    static ScenarioThread misc_thread;
    static const Case* current;
    static bool held;
    static std::uint32_t ticks;
    static std::uint32_t checkpoint;
    static std::uint32_t magic;
    static std::uint32_t save_asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        held = !c.held;
        ticks = checkpoint = magic = save_asked = 0xFFFFFFFFu;
        run_on_threads(1, 200 * sim::kSecond, [](void*) {
            // The Misc thread's part: it takes a save request and publishes the case's outcome.
            misc_thread.start("Misc Thread", 11, [](ULONG) {
                for (;;) {
                    tx_thread_sleep(1);
                    const Writer w = current->writer;
                    if (w == Busy || gIsSaveConfigToEeprom == 0) {
                        continue;
                    }
                    gIsSaveConfigToEeprom = 0;
                    if (w == Fails || w == Commits) {
                        const S_ConfigPersistenceStatus p = gConfigPersistenceStatus;
                        QualificationUnit::set_persistence(p.Transaction + 1, 1,
                                                           w == Commits ? CONFIG_PERSISTENCE_COMMITTED
                                                                        : CONFIG_PERSISTENCE_FAILED_STORAGE,
                                                           1, w == Commits ? 2u : 1u);
                    }
                }
            });
            // The SD Card Thread at the armed boundary of step 6 of a full run.
            sd_thread.start("SD Card Thread", 14, [](ULONG) {
                gRamConfig.Sys_UpdateCount = 1;
                QualificationUnit::set_persistence(1, 1, CONFIG_PERSISTENCE_COMMITTED, 1, 1);
                SdCardInitializeJrwQualification();
                S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
                s.Mode = JRW_SDQ_MODE_FULL_RUN;
                s.CurrentStep = 6;
                s.CurrentLeaf = JRW_SDQ_LEAF_CONTROLLED_RECOVERY;
                s.RunId = 301500000u;
                s.CidRaw[0] = 0x1B;
                gJrwSdqLeafIssued = true;
                jrwPowerCutWorkingStatus()->InterruptedSequence = 9;
                jrwPowerCutWorkingStatus()->Boundary = JRW_POWER_CUT_BOUNDARY_DATA_DURABLE_BEFORE_COMMIT;
                if (current->writer == Busy) {
                    gIsSaveConfigToEeprom = 1; // a save asked for that the writer never takes
                }
                if (current->writer == Silent_Then_Abort) {
                    static ScenarioThread gui_thread;
                    gui_thread.start("GUIX System Thread", 0, [](ULONG) {
                        tx_thread_sleep(100);
                        gJrwSdqAbortRequested = true; // the operator's stop
                    });
                }
                const ULONG start = tx_time_get();
                held = jrwSdqPersistPowerCheckpointAtBoundary();
                ticks = static_cast<std::uint32_t>(tx_time_get() - start);
                checkpoint = jrwSdqPowerCheckpointState(nullptr, nullptr);
                magic = gRamConfig.Sys_SystemSpares[JRW_SDQ_POWER_CHECKPOINT_MAGIC_I];
                save_asked = gIsSaveConfigToEeprom;
                for (;;) {
                    tx_thread_sleep(1000);
                }
            });
        });
        EXPECT_EQ(c.held, held);
        EXPECT_GE(ticks, c.ticks);
        EXPECT_LE(ticks, c.ticks + 2);
        EXPECT_EQ(c.checkpoint, checkpoint);
        EXPECT_EQ(c.magic, magic);
        EXPECT_EQ(c.save_asked, save_asked);
    }
}

} // namespace
} // namespace tlq::test
