// The qualification's values between threads, exercised by threads at the firmware's priorities
// and preempted wherever the schedule exploration lets an interrupt fall: the status block read
// whole by the operator interface while the SD Card Thread publishes, the one pending request
// placed by two threads at once, and a journal save confirmed only by a save that carries it.
#include <gtest/gtest.h>

#include <iterator>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "tests/support/exploration.h"

namespace {

using sim::kSecond;
using tlq::test::ScenarioThread;

ScenarioThread g_writer;
ScenarioThread g_reader;

struct StatusRun {
    unsigned reads;
    unsigned torn;
    unsigned odd;
};
StatusRun g_status;

// One publication changes the run id and every result record together.
void publish_all_the_time(ULONG) {
    for (std::uint32_t value = 1;; ++value) {
        jrwSdqPublishBegin();
        gJrwSdQualificationStatus.RunId = value;
        for (S_JrwSdQualificationLeafResult& r : gJrwSdQualificationStatus.Result) {
            r.WorkCompleted = value;
            r.ElapsedTicks = value;
        }
        jrwSdqPublishEnd();
        tlq::test::spend_loop_time();
    }
}

void read_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        S_JrwSdQualificationStatus copy;
        SdCardGetJrwQualificationStatus(&copy);
        ++g_status.reads;
        g_status.odd += (copy.PublishSequence & 1u) != 0 ? 1u : 0u;
        for (const S_JrwSdQualificationLeafResult& r : copy.Result) {
            if (r.WorkCompleted != copy.RunId || r.ElapsedTicks != copy.RunId) {
                ++g_status.torn;
                break;
            }
        }
    }
}

TEST(Publications, QualificationStatusIsReadWhole) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_status = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            g_writer.start("SD Card Thread", 14, publish_all_the_time);
            g_reader.start("GUIX System Thread", 0, read_every_tick);
        });
        EXPECT_GT(g_status.reads, 20u);
        EXPECT_EQ(0u, g_status.torn);
        EXPECT_EQ(0u, g_status.odd);
    }
}

// Two threads place requests all the time; the SD Card Thread's side also takes them. A request
// answered as accepted is never overwritten by another before it is taken.
struct RequestRun {
    unsigned accepted;
    unsigned overwritten;
    unsigned taken;
};
RequestRun g_request;

void request_and_check(std::uint32_t service) {
    if (SdCardRequestJrwQualificationSession(service, 0, 0) != JRW_SDQ_REQUEST_ACCEPTED) {
        return;
    }
    ++g_request.accepted;
    const std::uint32_t pending = gJrwSdqPendingServiceCode;
    if (pending != service && pending != 0) {
        ++g_request.overwritten;
    }
}

void request_and_take_all_the_time(ULONG) {
    for (;;) {
        request_and_check(JRW_SDQ_SERVICE_IDENTITY);
        tlq::test::spend_loop_time();
        const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
        if (gJrwSdqPendingServiceCode != 0) {
            gJrwSdqPendingServiceCode = 0; // as the consumption takes it
            ++g_request.taken;
        }
        tx_interrupt_control(posture);
        tlq::test::spend_loop_time();
    }
}

void request_every_tick(ULONG) {
    for (;;) {
        tx_thread_sleep(1);
        request_and_check(JRW_SDQ_SERVICE_FULL_ADDRESS_SCRUB);
    }
}

TEST(Publications, QualificationRequestsAreNeverOverwritten) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_request = {};
        tlq::test::run_on_threads(seed, kSecond, [](void*) {
            g_writer.start("SD Card Thread", 14, request_and_take_all_the_time);
            g_reader.start("GUIX System Thread", 0, request_every_tick);
        });
        EXPECT_GT(g_request.accepted, 100u);
        EXPECT_GT(g_request.taken, 100u);
        EXPECT_EQ(0u, g_request.overwritten);
    }
}

// The journal's words and the Misc Thread's configuration saves. The SD Card Thread writes the
// journal again and again (each time with a new run id) and follows the saves of every mark it
// took; the Misc Thread, of higher priority, begins a save every other tick (copying the record as
// it stands then) and commits it a tick later. A save confirmed for a mark must have copied the
// words written before that mark: a save that began between a mark taken before the write and the
// write would be confirmed without them.
struct JournalRun {
    unsigned confirmed;
    unsigned confirmed_without_words;
};
JournalRun g_journal;
std::uint32_t g_committed_run; // the run id in the record the last committed save copied

void set_save_status(std::uint32_t transaction, std::uint32_t state, std::uint32_t terminal) {
    S_ConfigPersistenceStatus& p = gConfigPersistenceStatus;
    ++p.Sequence; // odd while written, as the Misc Thread publishes it
    p.Transaction = transaction;
    p.Attempt = 1;
    p.State = state;
    p.Terminal = terminal;
    ++p.Sequence;
}

void save_every_other_tick(ULONG) {
    for (std::uint32_t transaction = 2;; ++transaction) {
        tx_thread_sleep(1);
        set_save_status(transaction, CONFIG_PERSISTENCE_SAVING, 0);
        const std::uint32_t copied = gRamConfig.Log_Spares[2];
        tx_thread_sleep(1); // the data-flash work
        g_committed_run = copied;
        set_save_status(transaction, CONFIG_PERSISTENCE_COMMITTED, 1);
    }
}

struct Mark {
    std::uint32_t transaction, attempt, run; // the newest run written before this mark
};

void journal_all_the_time(ULONG) {
    Mark open[8] = {};
    std::size_t count = 0;
    for (std::uint32_t run = 1;; ++run) {
        gJrwSdQualificationStatus.RunId = run;
        jrwSdqRequestPersistence(JRW_SDQ_JOURNAL_STATE_ACTIVE, JRW_SDQ_PERSIST_START);
        const Mark taken = {gJrwSdqPersistenceTransaction, gJrwSdqPersistenceAttempt, run};
        if (count > 0 && open[count - 1].transaction == taken.transaction &&
            open[count - 1].attempt == taken.attempt) {
            open[count - 1].run = run;
        } else if (count < std::size(open)) {
            open[count++] = taken;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (jrwSdqSaveOutcome(open[i].transaction, open[i].attempt, nullptr) == JRW_SDQ_SAVE_COMMITTED) {
                ++g_journal.confirmed;
                g_journal.confirmed_without_words += g_committed_run < open[i].run ? 1u : 0u;
            } else {
                open[kept++] = open[i];
            }
        }
        count = kept;
        tlq::test::spend_loop_time();
    }
}

TEST(Publications, JournalSaveIsConfirmedOnlyWithItsWords) {
    for (const std::uint64_t seed : tlq::test::exploration_seeds()) {
        SCOPED_TRACE(seed);
        g_journal = {};
        g_committed_run = 0;
        tlq::test::run_on_threads(seed, 2 * kSecond, [](void*) {
            set_save_status(1, CONFIG_PERSISTENCE_COMMITTED, 1);
            g_writer.start("SD Card Thread", 14, journal_all_the_time);
            g_reader.start("Misc Thread", 11, save_every_other_tick);
        });
        EXPECT_GT(g_journal.confirmed, 50u);
        EXPECT_EQ(0u, g_journal.confirmed_without_words);
    }
}

} // namespace
