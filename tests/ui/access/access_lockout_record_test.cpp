// The lockout's record in the NV RAM as case tables: what a record read at power-on gives (none for
// no valid block and for the zeros of an NV RAM written before the record existed; the lockout as
// written for a sound record; a lock that has just begun for anything else), the record written
// for a lockout, and which of the two blocks' records is the current one.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/access/AccessLockoutKeeper.h"

namespace {

// Converts the tables' seconds into timer ticks, the unit of LockStart, LockTicks and every now
// argument below.
constexpr uint32_t kSecond = TX_TIMER_TICKS_PER_SECOND;
// The tag a sound record must carry; the case with kTag + 1 shows that any other tag makes the
// record corrupt.
constexpr uint32_t kTag = 0x4B434C41u; // "ALCK"

// Builds a stored record in field order: tag, sequence, refusals in a row, locks, seconds of lock
// left and check word, so each case fits on one line.
S_NvRamAccessLockout record(uint32_t tag, uint32_t sequence, uint32_t refused, uint32_t locks,
                            uint32_t seconds, uint32_t check) {
    return S_NvRamAccessLockout{tag, sequence, refused, locks, seconds, check};
}

// Each stored record is read at kNow, and the test checks both the verdict and the lockout it
// yields. Every corrupt case falls back to the same lockout: counts cleared, one lock counted and
// 60 s starting at kNow. A sound record holding five refusals begins a lock at once. With two
// earlier locks, the third one lasts 240 s, which is 60 s doubled twice.
TEST(AccessLockoutRecord, ARecordReadAtPowerOnGivesItsLockoutNoneOrALockJustBegun) {
    // A sound record's seconds are restarted from this power-on tick, so 50 s left becomes
    // LockStart 1000 with LockTicks 50 * kSecond.
    constexpr uint32_t kNow = 1000;
    const S_NvRamAccessLockout zeros = record(0, 0, 0, 0, 0, 0);
    const struct {
        const char* what;
        S_NvRamAccessLockout stored;
        E_AccessLockoutReading reading;
        // TryOpen is left out of the table because every read must clear it.
        S_AccessLockout lockout; // RefusedInRow, Locks, LockStart, LockTicks
    } cases[] = {
        {"an NV RAM written before the record", zeros, ACCESS_LOCKOUT_RECORD_ABSENT, {0, 0, 0, 0}},
        {"three refusals, two locks, 50 s of a lock left",
         record(kTag, 7, 3, 2, 50, 0xB4BCB38Au),
         ACCESS_LOCKOUT_RECORD_SOUND,
         {3, 2, kNow, 50 * kSecond}},
        {"a day left",
         record(kTag, 7, 3, 2, 86400, 0xB4BDE238u),
         ACCESS_LOCKOUT_RECORD_SOUND,
         {3, 2, kNow, 86400 * kSecond}},
        {"the fifth try's prompt open at power-off, after two locks: the third lock begins",
         record(kTag, 7, 5, 2, 0, 0xB4BCB3BEu),
         ACCESS_LOCKOUT_RECORD_SOUND,
         {0, 3, kNow, 240 * kSecond}},
        {"nothing counted",
         record(kTag, 1, 0, 0, 0, 0xB4BCB3BFu),
         ACCESS_LOCKOUT_RECORD_SOUND,
         {0, 0, kNow, 0}},
        {"a wrong check",
         record(kTag, 7, 3, 2, 50, 0xB4BCB38Bu),
         ACCESS_LOCKOUT_RECORD_CORRUPT,
         {0, 1, kNow, 60 * kSecond}},
        {"six refusals in a row",
         record(kTag, 7, 6, 2, 50, 0xB4BCB38Fu),
         ACCESS_LOCKOUT_RECORD_CORRUPT,
         {0, 1, kNow, 60 * kSecond}},
        {"more than a day left",
         record(kTag, 7, 3, 2, 86401, 0xB4BDE239u),
         ACCESS_LOCKOUT_RECORD_CORRUPT,
         {0, 1, kNow, 60 * kSecond}},
        {"another tag",
         record(kTag + 1, 7, 3, 2, 50, 0xB4BCB38Bu),
         ACCESS_LOCKOUT_RECORD_CORRUPT,
         {0, 1, kNow, 60 * kSecond}},
        {"no tag, other words set",
         record(0, 0, 0, 0, 50, 0),
         ACCESS_LOCKOUT_RECORD_CORRUPT,
         {0, 1, kNow, 60 * kSecond}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each field is prefilled with 9, so a field that the read fails to set cannot pass by
        // matching a zero expectation.
        S_AccessLockout out = {9, 9, 9, 9, 9};
        EXPECT_EQ(accessLockoutReadRecord(&c.stored, kNow, &out), c.reading);
        EXPECT_EQ(out.RefusedInRow, c.lockout.RefusedInRow);
        EXPECT_EQ(out.Locks, c.lockout.Locks);
        EXPECT_EQ(out.LockTicks, c.lockout.LockTicks);
        // LockStart is only compared while a lock runs, because with LockTicks 0 its value changes
        // no remaining time.
        if (c.lockout.LockTicks != 0) {
            EXPECT_EQ(out.LockStart, c.lockout.LockStart);
        }
        EXPECT_EQ(out.TryOpen, 0u);
    }
    S_AccessLockout out = {9, 9, 9, 9, 9};
    // A null block means that neither NV RAM block held valid data. The result must be a fresh
    // lockout, with no lock and no counts.
    EXPECT_EQ(accessLockoutReadRecord(nullptr, kNow, &out), ACCESS_LOCKOUT_RECORD_ABSENT) << "no valid block";
    EXPECT_EQ(accessLockoutRemainingAt(&out, kNow), 0u);
    EXPECT_EQ(out.RefusedInRow, 0u);
    EXPECT_EQ(out.Locks, 0u);
}

// Records are written at several ticks with sequence 9. LockSeconds is the time left, rounded up
// to whole seconds: 119.5 s left is written as 120, a single tick left as 1 and none left as 0.
TEST(AccessLockoutRecord, TheRecordWrittenHoldsTheCountsAndTheLocksRestInWholeSecondsRoundedUp) {
    const struct {
        const char* what;
        S_AccessLockout lockout;
        uint32_t now;
        S_NvRamAccessLockout written;
    } cases[] = {
        {"119.5 s left of a lock",
         {2, 3, 1000, 120 * kSecond, 0},
         1050,
         record(kTag, 9, 2, 3, 120, 0xB4BCB3CEu)},
        {"a tick left",
         {2, 3, 1000, 120 * kSecond, 0},
         1000 + 120 * kSecond - 1,
         record(kTag, 9, 2, 3, 1, 0)},
        {"the lock has run out",
         {2, 3, 1000, 120 * kSecond, 0},
         1000 + 120 * kSecond,
         record(kTag, 9, 2, 3, 0, 0)},
        {"an open prompt's try is counted", {4, 0, 0, 0, 1}, 77, record(kTag, 9, 4, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        S_NvRamAccessLockout out;
        // Every byte starts as 0xA5, so any field the write leaves unset fails its comparison.
        std::memset(&out, 0xA5, sizeof(out));
        accessLockoutWriteRecord(&c.lockout, c.now, 9, &out);
        EXPECT_EQ(out.Tag, c.written.Tag);
        EXPECT_EQ(out.Sequence, c.written.Sequence);
        EXPECT_EQ(out.RefusedInRow, c.written.RefusedInRow);
        EXPECT_EQ(out.Locks, c.written.Locks);
        EXPECT_EQ(out.LockSeconds, c.written.LockSeconds);
        // A zero check in the table marks a case whose check word is not pinned; only nonzero
        // checks are compared.
        if (c.written.Check != 0) {
            EXPECT_EQ(out.Check, c.written.Check);
        }
        // Read back: the same counts, and the rest of the lock from the time it is read.
        S_AccessLockout back;
        // The record is read back at tick 5, far from the write tick, because the remaining lock
        // restarts from the read time. The remaining time must therefore equal LockSeconds whole
        // seconds.
        EXPECT_EQ(accessLockoutReadRecord(&out, 5, &back), ACCESS_LOCKOUT_RECORD_SOUND);
        EXPECT_EQ(back.RefusedInRow, c.lockout.RefusedInRow);
        EXPECT_EQ(back.Locks, c.lockout.Locks);
        EXPECT_EQ(accessLockoutRemainingAt(&back, 5), c.written.LockSeconds * kSecond);
    }
}

// The prompt of the fifth try open when the power goes: the record keeps the try, and the unit
// switched on again is locked for a minute.
TEST(AccessLockoutRecord, TheFifthTrysPromptOpenAtPowerOffLocksAtPowerOn) {
    // Four refusals are counted so far. Opening the fifth try's prompt counts it straight away, so
    // the record written at tick 77 holds 5.
    S_AccessLockout lockout = {4, 0, 0, 0, 0};
    accessLockoutTryOpened(&lockout);
    S_NvRamAccessLockout written;
    accessLockoutWriteRecord(&lockout, 77, 9, &written);
    EXPECT_EQ(written.RefusedInRow, 5u);
    EXPECT_EQ(written.Check, 0xB4BCB3B2u);
    S_AccessLockout back;
    // Five refusals in the record, with no earlier lock, turn into the first lock at the read:
    // counts cleared, Locks 1 and 60 s.
    EXPECT_EQ(accessLockoutReadRecord(&written, 5, &back), ACCESS_LOCKOUT_RECORD_SOUND);
    EXPECT_EQ(back.RefusedInRow, 0u);
    EXPECT_EQ(back.Locks, 1u);
    EXPECT_EQ(accessLockoutRemainingAt(&back, 5), 60 * kSecond);
}

// The current record is chosen from two blocks, where null means a block without valid data. A
// sound record beats a corrupt one, and a corrupt one beats zeros. Between two sound records the
// later sequence wins, and 0 counts as later than 0xFFFFFFFF.
TEST(AccessLockoutRecord, TheCurrentRecordIsTheSoundOneWrittenLast) {
    const S_NvRamAccessLockout zeros = record(0, 0, 0, 0, 0, 0);
    // This record has the tag and fields of a sound one, but a zero check word, and the table
    // expects it to be treated as corrupt.
    const S_NvRamAccessLockout corrupt = record(kTag, 7, 3, 2, 50, 0);
    S_NvRamAccessLockout seq5, seq6, seq_max, seq0;
    // A single refusal and nothing else, so the four records written from it differ only in their
    // sequence.
    const S_AccessLockout some = {1, 0, 0, 0, 0};
    accessLockoutWriteRecord(&some, 0, 5, &seq5);
    accessLockoutWriteRecord(&some, 0, 6, &seq6);
    accessLockoutWriteRecord(&some, 0, 0xFFFFFFFFu, &seq_max);
    accessLockoutWriteRecord(&some, 0, 0, &seq0);
    const struct {
        const char* what;
        const S_NvRamAccessLockout* block0;
        const S_NvRamAccessLockout* block1;
        const S_NvRamAccessLockout* current;
    } cases[] = {
        {"no valid block", nullptr, nullptr, nullptr},
        {"block 0 alone", &seq5, nullptr, &seq5},
        {"block 1 alone", nullptr, &seq6, &seq6},
        {"block 1 written last", &seq5, &seq6, &seq6},
        {"block 0 written last", &seq6, &seq5, &seq6},
        {"the same sequence", &seq5, &seq5, &seq5},
        {"the sequence wrapped", &seq_max, &seq0, &seq0},
        {"a sound record before a corrupt one", &corrupt, &seq5, &seq5},
        {"a sound record before a corrupt one (block 0)", &seq5, &corrupt, &seq5},
        {"a sound record before zeros", &zeros, &seq5, &seq5},
        {"a corrupt record before zeros", &zeros, &corrupt, &corrupt},
        {"zeros in both", &zeros, &zeros, &zeros},
    };
    for (const auto& c : cases) {
        // The result is compared as a pointer, so the chosen block itself must be returned, not a
        // copy.
        EXPECT_EQ(accessLockoutCurrentRecord(c.block0, c.block1), c.current) << c.what;
    }
}

} // namespace
