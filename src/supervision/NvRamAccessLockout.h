// The code-entry lockout's record in each NV RAM block (S_NvRam.AccessLockout): the layout the
// System Monitor writes and reads. What it holds and how it is read back: the keeper of the lockout,
// ui/access/AccessLockoutKeeper.h.
//
// | Offset | Field        | Content                                                            |
// |--------|--------------|--------------------------------------------------------------------|
// | 0      | Tag          | ACCESS_LOCKOUT_RECORD_TAG ("ALCK"); 0 in a block written before    |
// | 4      | Sequence     | counts the blocks written with the record: the later one is current|
// | 8      | RefusedInRow | refused codes since the last accepted one or lock (0..5)           |
// | 12     | Locks        | locks since the last accepted code (each doubles the next)         |
// | 16     | LockSeconds  | seconds the running lock still lasted (0: none; a day at most)     |
// | 20     | Check        | ~(Tag ^ Sequence ^ RefusedInRow ^ Locks ^ LockSeconds)             |
//
// Little-endian words.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define ACCESS_LOCKOUT_RECORD_TAG 0x4B434C41u // "ALCK"

typedef struct S_NvRamAccessLockout {
    uint32_t Tag;
    uint32_t Sequence;
    uint32_t RefusedInRow;
    uint32_t Locks;
    uint32_t LockSeconds;
    uint32_t Check;
} S_NvRamAccessLockout;

static_assert(sizeof(S_NvRamAccessLockout) == 24, "NV RAM lockout record");
static_assert(offsetof(S_NvRamAccessLockout, Sequence) == 4, "NV RAM lockout record layout");
static_assert(offsetof(S_NvRamAccessLockout, RefusedInRow) == 8, "NV RAM lockout record layout");
static_assert(offsetof(S_NvRamAccessLockout, Locks) == 12, "NV RAM lockout record layout");
static_assert(offsetof(S_NvRamAccessLockout, LockSeconds) == 16, "NV RAM lockout record layout");
static_assert(offsetof(S_NvRamAccessLockout, Check) == 20, "NV RAM lockout record layout");
