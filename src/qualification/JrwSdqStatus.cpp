// The qualification's catalog, its status block with the publication's writer side, and the
// small shared helpers of the workflow.
#include <string.h>

#include "bsp_api.h"
#include "qualification/JrwSdqInternal.h"
#include "sdcard/SdCardPublication.h"

// clang-format off
const S_JrwSdQualificationLeafContract gJrwSdqCatalog[JRW_SDQ_LEAF_COUNT] = {
    {481, 0, "CID identity and representative-sector readiness", 0x00, 0, 10, 500},
    {482, 1, "bounded full-address read-only scrub", 0x00, 1, 720000, 1800000},
    {483, 2, "guarded JRW media 2.0 initialization and identity recheck", 0x01, 3, 6000, 180000},
    {484, 3, "three-lane degradation and recovery diagnostic", 0x03, 3, 6000, 60000},
    {485, 4, "wrap reclaim reopen readback and export staging", 0x13, 2, 12000, 180000},
    {486, 5, "coordinator-witnessed controlled recovery capability", 0x0F, 4, 12000, 60000},
    {487, 6, "authorized JRW2 endurance baseline", 0x07, 2, 0, 34560000},
};
// clang-format on

const uint32_t gJrwSdqFullOrder[JRW_SDQ_FULL_STEP_COUNT] = {0, 1, 2, 0, 3, 4, 5, 6, 1, 0};

// The one status block; the SD Card Thread writes it between jrwSdqPublishBegin and
// jrwSdqPublishEnd, and other threads read it only through copies checked against PublishSequence.
S_JrwSdQualificationStatus gJrwSdQualificationStatus;

namespace {

volatile uint32_t* sequence(void) {
    return &gJrwSdQualificationStatus.PublishSequence;
}

} // namespace

// Leaves PublishSequence odd while the block is being written: 4 becomes 5, and an odd value (a
// begin without its end) gets 2 so it stays odd; the barrier orders this store before the block's
// writes.
void jrwSdqPublishBegin(void) {
    const uint32_t value = *sequence();
    *sequence() = value + ((value & 1u) == 0 ? 1u : 2u);
    __DMB();
}

// The barrier comes first so the block's writes land before the sequence turns even again: 5
// becomes 6, and an even value gets 2 so it stays even and still moves forward.
void jrwSdqPublishEnd(void) {
    __DMB();
    const uint32_t value = *sequence();
    *sequence() = value + ((value & 1u) != 0 ? 1u : 2u);
}

void jrwSdqClearStatus(void) {
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    // Everything after PublishSequence is zeroed, which relies on it being the block's first
    // field; keeping it means a reader's sequence check still holds across a clear.
    memset(reinterpret_cast<uint8_t*>(&s) + sizeof(s.PublishSequence), 0,
           sizeof(s) - sizeof(s.PublishSequence));
    // The header words are written again after the zeroing, so a cleared block still describes
    // itself.
    s.AbiVersion = JRW_SDQ_ABI_VERSION;
    s.CatalogVersion = JRW_SDQ_CATALOG_VERSION;
    s.ObjectSize = JRW_SDQ_STATUS_OBJECT_SIZE;
}

const S_JrwSdQualificationLeafContract* SdCardGetJrwQualificationCatalog(uint32_t* count) {
    if (count != nullptr) {
        *count = JRW_SDQ_LEAF_COUNT;
    }
    return gJrwSdqCatalog;
}

S_JrwSdQualificationStatus* SdCardGetJrwQualificationStatus(S_JrwSdQualificationStatus* status) {
    if (status == nullptr) {
        return nullptr;
    }
    // Copies the whole block under the sequence; unlike SdCardTryGetJrwQualificationStatus it
    // reports no failure, and a null destination returns nullptr without copying.
    sdCardPublicationCopy(status, &gJrwSdQualificationStatus, sizeof(*status),
                          &gJrwSdQualificationStatus.PublishSequence);
    return status;
}

bool SdCardTryGetJrwQualificationStatus(S_JrwSdQualificationStatus* status) {
    // False for a null destination or when sdCardPublicationTryCopyFew got no consistent copy
    // within its tries.
    return status != nullptr &&
           sdCardPublicationTryCopyFew(status, &gJrwSdQualificationStatus, sizeof(*status),
                                       &gJrwSdQualificationStatus.PublishSequence);
}

bool SdCardJrwQualificationOwnsWork(void) {
    uint32_t state = 0;
    // Only the WorkflowState word is copied, checked against the same sequence as the whole block.
    sdCardPublicationCopy(&state, &gJrwSdQualificationStatus.WorkflowState, sizeof(state),
                          &gJrwSdQualificationStatus.PublishSequence);
    return jrwSdqStateOwnsWork(state);
}

bool jrwSdqStateOwnsWork(uint32_t state) {
    // Relies on the states from PAUSING to WAITING being numbered as one run; a state added
    // between them would own work too.
    return state >= JRW_SDQ_WORKFLOW_PAUSING && state <= JRW_SDQ_WORKFLOW_WAITING;
}

const S_JrwSdQualificationLeafContract* jrwSdqContract(uint32_t leaf) {
    return leaf < JRW_SDQ_LEAF_COUNT ? &gJrwSdqCatalog[leaf] : nullptr;
}

uint32_t jrwSdqLeafForService(uint32_t service_code) {
    for (uint32_t i = 0; i < JRW_SDQ_LEAF_COUNT; ++i) {
        if (gJrwSdqCatalog[i].ServiceCode == service_code) {
            // A code found in no row gives 0xFFFFFFFF, which jrwSdqContract turns into nullptr
            // because it is not below JRW_SDQ_LEAF_COUNT.
            return gJrwSdqCatalog[i].Leaf;
        }
    }
    return 0xFFFFFFFFu;
}

S_JrwSdQualificationLeafResult* jrwSdqCurrentResult(void) {
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    // A full run keeps one result per step, so the identity leaf, run at steps 0, 3 and 9, gets
    // three results; an individual run keeps its result under the leaf's index.
    const uint32_t index = s.Mode == JRW_SDQ_MODE_FULL_RUN ? s.CurrentStep : s.CurrentLeaf;
    return index < JRW_SDQ_RESULT_COUNT ? &s.Result[index] : nullptr;
}

void jrwSdqUpdateProgress(uint64_t completed, uint64_t total) {
    S_JrwSdQualificationLeafResult* result = jrwSdqCurrentResult();
    if (result == nullptr) {
        return;
    }
    // 64-bit counts are clamped to 32 bits for the result and status words; the permille below
    // still uses the full 64-bit values.
    const uint32_t done = completed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(completed);
    const uint32_t all = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
    S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    result->WorkCompleted = done;
    result->WorkTotal = all;
    s.WorkCompleted = done;
    s.WorkTotal = all;
    // A zero total leaves the previous permille in place; 720000 of 1800000 gives 400.
    if (total != 0) {
        // Not capped: a leaf that does more work than it planned shows it.
        s.ProgressPermille = static_cast<uint32_t>(completed * 1000u / total);
    }
}

uint32_t jrwSdqCountBits(uint32_t value) {
    uint32_t count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0b1011 takes three
    // passes and returns 3.
    while (value != 0) {
        value &= value - 1u;
        ++count;
    }
    return count;
}
