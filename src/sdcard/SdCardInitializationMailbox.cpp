// The initialization command mailbox in RAM: a host publishes a request with the mailbox's
// sequence counter, the SD Card Thread takes each complete publication once, checks it and
// acknowledges it.
#include <string.h>

#include "bsp_api.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardPublication.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

// Last acknowledgement published; its PublishSequence is odd while the fields below are being
// rewritten and even once they are complete.
S_JrwInitializationCommandMailbox gJrwInitializationCommandMailbox;
S_JrwInitializationCommandAcknowledgement gJrwInitializationCommandAcknowledgement;
// Highest publish sequence taken, so each publication is handled once, even when it is rejected.
uint32_t gJrwInitializationLastMailboxPublishSequence;
// Highest command sequence used up; a command must carry a larger one.
uint32_t gJrwInitializationLastMailboxCommandSequence;

namespace {

// Number of 32-bit words the copy reads from the mailbox.
constexpr uint32_t kMailboxWords = sizeof(S_JrwInitializationCommandMailbox) / 4;

// Private copy that the checks and the acknowledgement read, so the host's later writes cannot
// change a command halfway through its handling.
S_JrwInitializationCommandMailbox mSnapshot;

// The host writes the mailbox at any moment: every read of it is a read of memory.
uint32_t mailboxWord(uint32_t index) {
    const volatile uint32_t* words =
        reinterpret_cast<const volatile uint32_t*>(&gJrwInitializationCommandMailbox);
    return words[index];
}

// Checks run in order: layout, sequence, CRC, command kind, then the request itself. The first
// failure names the rejection. api_status is written only when the request is actually made.
uint32_t rejectionOf(const S_JrwInitializationCommandMailbox& m, uint32_t* api_status) {
    if (m.Magic != JRW_INITIALIZATION_MAILBOX_MAGIC ||
        m.MailboxAbiVersion != JRW_INITIALIZATION_MAILBOX_ABI_VERSION ||
        m.ObjectSize != sizeof(S_JrwInitializationCommandMailbox) ||
        !jrwInitializationWordsAllZero(m.Reserved, 12)) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT;
    }
    // With last = 7, a command carrying 7 is rejected and 8 passes; 0 never passes.
    if (m.CommandSequence == 0 || m.CommandSequence <= gJrwInitializationLastMailboxCommandSequence) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_SEQUENCE;
    }
    if (m.PayloadSize != sizeof(S_JrwInitializationRequest) ||
        jrw_crc32(reinterpret_cast<const uint8_t*>(&m.Payload), sizeof(m.Payload)) != m.PayloadCrc32) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_CRC;
    }
    if (m.CommandKind != JRW_INITIALIZATION_MAILBOX_COMMAND_START) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_COMMAND;
    }
    *api_status = SdCardRequestHostJrwInitialization(&m.Payload);
    // Even a well-formed command returns REJECT_API when the request call refuses it.
    return *api_status == SD_CARD_REQUEST_ACCEPTED ? JRW_INITIALIZATION_MAILBOX_REJECT_NONE
                                                   : JRW_INITIALIZATION_MAILBOX_REJECT_API;
}

} // namespace

void jrwInitializationCopyCommandMailbox(S_JrwInitializationCommandMailbox* snapshot) {
    uint32_t* out = reinterpret_cast<uint32_t*>(snapshot);
    for (uint32_t i = 0; i < kMailboxWords; ++i) {
        out[i] = mailboxWord(i);
    }
}

void serviceJrwInitializationCommandMailbox(void) {
    // The publish sequence is odd while the host writes, so 0, odd values and values already taken
    // are skipped.
    const uint32_t published = mailboxWord(0);
    if (published == 0 || (published & 1u) != 0 ||
        published <= gJrwInitializationLastMailboxPublishSequence) {
        return;
    }
    jrwInitializationCopyCommandMailbox(&mSnapshot);
    // Orders the word copy before the second read of the sequence.
    __DMB();
    const uint32_t again = mailboxWord(0);
    // If the host moves the sequence from 6 to 7 during the copy, again is 7 and the copy is
    // discarded.
    if (again != published || mSnapshot.PublishSequence != published) {
        return; // the host is still writing: next pass
    }
    // Recorded before validation, so a rejected publication is not examined again.
    gJrwInitializationLastMailboxPublishSequence = published;

    // Stays REFUSED whenever rejectionOf returns before making the request.
    uint32_t api_status = SD_CARD_REQUEST_REFUSED;
    const uint32_t rejection = rejectionOf(mSnapshot, &api_status);
    // A command with a valid layout uses up its sequence number, rejected or not.
    if (rejection != JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT &&
        mSnapshot.CommandSequence > gJrwInitializationLastMailboxCommandSequence) {
        gJrwInitializationLastMailboxCommandSequence = mSnapshot.CommandSequence;
    }
    // Only a payload that passed the CRC and command checks has its ids echoed; otherwise zeros
    // are sent.
    const bool decoded = rejection == JRW_INITIALIZATION_MAILBOX_REJECT_NONE ||
                         rejection == JRW_INITIALIZATION_MAILBOX_REJECT_API;
    static const uint32_t kNoIds[4] = {0, 0, 0, 0};
    jrwInitializationPublishCommandAcknowledgement(
        &mSnapshot, decoded ? mSnapshot.Payload.RequestId : kNoIds,
        decoded ? mSnapshot.Payload.OperationId : kNoIds,
        rejection == JRW_INITIALIZATION_MAILBOX_REJECT_NONE ? JRW_INITIALIZATION_MAILBOX_ACK_ACCEPTED
                                                            : JRW_INITIALIZATION_MAILBOX_ACK_REJECTED,
        rejection == JRW_INITIALIZATION_MAILBOX_REJECT_NONE ? SD_CARD_REQUEST_ACCEPTED
                                                            : SD_CARD_REQUEST_REFUSED,
        rejection);
}

void jrwInitializationPublishCommandAcknowledgement(const S_JrwInitializationCommandMailbox* snapshot,
                                                    const uint32_t request_id[4],
                                                    const uint32_t operation_id[4], uint32_t state,
                                                    uint32_t api_status, uint32_t rejection_reason) {
    S_JrwInitializationCommandAcknowledgement& a = gJrwInitializationCommandAcknowledgement;
    // Odd/even protocol: with old = 4, readers see 5 while the fields change and 6 when they are
    // done.
    const uint32_t old = a.PublishSequence;
    a.PublishSequence = old + 1u;
    // Makes the odd sequence visible before any field changes.
    __DMB();
    a.MailboxAbiVersion = JRW_INITIALIZATION_MAILBOX_ABI_VERSION;
    a.CommandKind = snapshot->CommandKind;
    a.AcknowledgementState = state;
    a.HostPublishSequence = snapshot->PublishSequence;
    a.CommandSequence = snapshot->CommandSequence;
    a.ApiStatus = api_status;
    a.RejectionReason = rejection_reason;
    memcpy(a.RequestId, request_id, sizeof(a.RequestId));
    memcpy(a.OperationId, operation_id, sizeof(a.OperationId));
    // Boot witness and heartbeat tie the acknowledgement to this boot's status block.
    a.BootSessionWitness[0] = gJrwInitializationStatus.BootSessionWitness[0];
    a.BootSessionWitness[1] = gJrwInitializationStatus.BootSessionWitness[1];
    a.FirmwareHeartbeat = gJrwInitializationStatus.Heartbeat;
    a.Reserved = 0;
    // Makes every field visible before the even sequence marks the acknowledgement complete.
    __DMB();
    a.PublishSequence = old + 2u;
}
