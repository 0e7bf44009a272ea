#include "ui/access/AccessLockoutKeeper.h"

#include "core/InterruptLock.h"

namespace {

// The kept lockout, its record's sequence and whether the power-on restore has run and the gate
// has taken it: written under the interrupt lock only.
S_AccessLockout mKept;
uint32_t mKeptSequence;
bool mRestored;
bool mTaken;

uint32_t checkOf(const S_NvRamAccessLockout& r) {
    return ~(r.Tag ^ r.Sequence ^ r.RefusedInRow ^ r.Locks ^ r.LockSeconds);
}

bool allZero(const S_NvRamAccessLockout& r) {
    return (r.Tag | r.Sequence | r.RefusedInRow | r.Locks | r.LockSeconds | r.Check) == 0u;
}

bool sound(const S_NvRamAccessLockout& r) {
    return r.Tag == ACCESS_LOCKOUT_RECORD_TAG && r.Check == checkOf(r) &&
           r.RefusedInRow <= ACCESS_LOCKOUT_REFUSALS && r.LockSeconds <= ACCESS_LOCKOUT_LONGEST_SECONDS;
}

} // namespace

E_AccessLockoutReading accessLockoutReadRecord(const S_NvRamAccessLockout* record, uint32_t now,
                                               S_AccessLockout* out) {
    *out = S_AccessLockout{};
    if (record == nullptr || allZero(*record)) {
        return ACCESS_LOCKOUT_RECORD_ABSENT;
    }
    out->LockStart = now;
    if (!sound(*record)) {
        out->Locks = 1u;
        out->LockTicks = ACCESS_LOCKOUT_FIRST_TICKS;
        return ACCESS_LOCKOUT_RECORD_CORRUPT;
    }
    out->RefusedInRow = record->RefusedInRow;
    out->Locks = record->Locks;
    out->LockTicks = record->LockSeconds * TX_TIMER_TICKS_PER_SECOND;
    if (out->LockTicks == 0u && out->RefusedInRow >= ACCESS_LOCKOUT_REFUSALS) {
        // The power went while the prompt of the last try before a lock was open: that try counts
        // as refused, and the lock it brings begins now.
        out->RefusedInRow = ACCESS_LOCKOUT_REFUSALS - 1u;
        (void)accessLockoutRefused(out, now);
    }
    return ACCESS_LOCKOUT_RECORD_SOUND;
}

void accessLockoutWriteRecord(const S_AccessLockout* lockout, uint32_t now, uint32_t sequence,
                              S_NvRamAccessLockout* out) {
    const uint32_t remaining = accessLockoutRemainingAt(lockout, now);
    out->Tag = ACCESS_LOCKOUT_RECORD_TAG;
    out->Sequence = sequence;
    out->RefusedInRow = lockout->RefusedInRow;
    out->Locks = lockout->Locks;
    out->LockSeconds = (remaining + TX_TIMER_TICKS_PER_SECOND - 1u) / TX_TIMER_TICKS_PER_SECOND;
    out->Check = checkOf(*out);
}

const S_NvRamAccessLockout* accessLockoutCurrentRecord(const S_NvRamAccessLockout* block0,
                                                       const S_NvRamAccessLockout* block1) {
    if (block0 == nullptr || block1 == nullptr) {
        return block0 != nullptr ? block0 : block1;
    }
    const bool sound0 = sound(*block0);
    const bool sound1 = sound(*block1);
    if (sound0 && sound1) {
        // The blocks are written in turn: the later sequence was written last (counted on a
        // difference, so the sequence may wrap).
        return static_cast<int32_t>(block1->Sequence - block0->Sequence) > 0 ? block1 : block0;
    }
    if (sound0 || sound1) {
        return sound0 ? block0 : block1;
    }
    return allZero(*block0) ? block1 : block0;
}

E_AccessLockoutReading AccessLockoutRestore(const S_NvRamAccessLockout* record, uint32_t now) {
    S_AccessLockout restored;
    const E_AccessLockoutReading reading = accessLockoutReadRecord(record, now, &restored);
    const uint32_t sequence = reading == ACCESS_LOCKOUT_RECORD_SOUND ? record->Sequence : 0u;
    InterruptLock lock;
    mKept = restored;
    mKeptSequence = sequence;
    mRestored = true;
    mTaken = false; // the gate takes it at its next use
    return reading;
}

void AccessLockoutToNvRam(uint32_t now, S_NvRamAccessLockout* record) {
    S_AccessLockout kept;
    uint32_t sequence;
    {
        InterruptLock lock;
        mKeptSequence = mKeptSequence + 1u;
        kept = mKept;
        sequence = mKeptSequence;
    }
    accessLockoutWriteRecord(&kept, now, sequence, record);
}

bool AccessLockoutTakeRestored(S_AccessLockout* lockout) {
    InterruptLock lock;
    if (!mRestored) {
        return false;
    }
    if (!mTaken) {
        *lockout = mKept;
        mTaken = true;
    }
    return true;
}

void AccessLockoutHandOver(const S_AccessLockout* lockout) {
    InterruptLock lock;
    if (mTaken) {
        mKept = *lockout;
    }
}

S_AccessLockout AccessLockoutKept(void) {
    InterruptLock lock;
    return mKept;
}
