// The endurance command mailbox in RAM: a test host publishes a start or a stop with the mailbox's
// sequence counter; the SD Card Thread takes each complete publication once, first in its pass,
// checks it, hands it to the API and acknowledges it.
#include <string.h>

#include "bsp_api.h"
#include "qualification/Jrw2EnduranceInternal.h"
#include "qualification/JrwSdQualification.h"
#include "sdcard/SdCardPublication.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

// The host's command area. It is read only through mailboxWord, so each access goes to memory, and
// the whole object is copied into mSnapshot before any field is trusted.
S_Jrw2EnduranceCommandMailbox gJrw2EnduranceCommandMailbox;
// Written only by publishAcknowledgement, between the begin and end of its own PublishSequence, so
// a host can tell a finished acknowledgement from one being written.
S_Jrw2EnduranceCommandAcknowledgement gJrw2EnduranceCommandAcknowledgement;
// The last publish sequence taken. A publication at or below it is ignored, so each one is handled
// once even when it is rejected; for example, with 6 stored, seeing 6 again does nothing.
uint32_t gJrw2EnduranceLastMailboxPublishSequence;
// The highest command sequence used up; a later command must carry a larger one.
uint32_t gJrw2EnduranceLastMailboxCommandSequence;

namespace {

// Assumes the mailbox is a whole number of 32-bit words; the copy loop reads exactly this many.
constexpr uint32_t kMailboxWords = sizeof(S_Jrw2EnduranceCommandMailbox) / 4;

S_Jrw2EnduranceCommandMailbox mSnapshot;
S_Jrw2EnduranceBaselineRequest mRequest;
S_Jrw2EnduranceMailboxStopPayload mStop;

// The host writes the mailbox at any moment: every read of it is a read of memory.
uint32_t mailboxWord(uint32_t index) {
    const volatile uint32_t* words =
        reinterpret_cast<const volatile uint32_t*>(&gJrw2EnduranceCommandMailbox);
    return words[index];
}

// Zero-initialized by the caller, so a command rejected before its payload is decoded is
// acknowledged with all-zero ids.
struct Decoded {
    uint32_t request_id[4];
    uint32_t run_id[4];
    uint32_t api_status;
};

// The ids are copied out before the reserved token is checked, so a rejected start still echoes
// its ids; a refusal by the API becomes REJECT_API.
uint32_t startRejection(const S_Jrw2EnduranceCommandMailbox& m, Decoded* d) {
    if (m.PayloadSize != JRW2_ENDURANCE_REQUEST_SIZE) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD;
    }
    memcpy(&mRequest, m.Payload, sizeof(mRequest));
    memcpy(d->request_id, mRequest.RequestId, sizeof(d->request_id));
    memcpy(d->run_id, mRequest.RunId, sizeof(d->run_id));
    if (!jrw2EnduranceReservedTokenIsValid(mRequest.Reserved)) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD;
    }
    d->api_status = SdCardRequestJrw2EnduranceBaseline(&mRequest);
    return d->api_status == JRW_SDQ_REQUEST_ACCEPTED ? JRW2_ENDURANCE_MAILBOX_REJECT_NONE
                                                     : JRW2_ENDURANCE_MAILBOX_REJECT_API;
}

uint32_t stopRejection(const S_Jrw2EnduranceCommandMailbox& m, Decoded* d) {
    if (m.PayloadSize != JRW2_ENDURANCE_MAILBOX_STOP_PAYLOAD_SIZE) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD;
    }
    // Same order as a start: ids first, then the payload version, then the API, which receives the
    // stop sequence the host chose.
    memcpy(&mStop, m.Payload, sizeof(mStop));
    memcpy(d->request_id, mStop.RequestId, sizeof(d->request_id));
    memcpy(d->run_id, mStop.RunId, sizeof(d->run_id));
    if (mStop.PayloadVersion != JRW2_ENDURANCE_MAILBOX_STOP_PAYLOAD_VERSION) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD;
    }
    d->api_status = SdCardRequestJrw2EnduranceStop(mStop.RequestId, mStop.RunId, mStop.StopRequestSequence);
    return d->api_status == JRW_SDQ_REQUEST_ACCEPTED ? JRW2_ENDURANCE_MAILBOX_REJECT_NONE
                                                     : JRW2_ENDURANCE_MAILBOX_REJECT_API;
}

// The first check that fails decides the rejection; the payload's ids go into `d` once decoded.
uint32_t rejectionOf(const S_Jrw2EnduranceCommandMailbox& m, Decoded* d) {
    if (m.Magic != JRW2_ENDURANCE_MAILBOX_MAGIC ||
        m.MailboxAbiVersion != JRW2_ENDURANCE_MAILBOX_ABI_VERSION ||
        m.ObjectSize != JRW2_ENDURANCE_MAILBOX_OBJECT_SIZE || !jrw2EnduranceWordsAllZero(m.Reserved, 2)) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT;
    }
    // Zero is never a valid command sequence, and repeats or older ones are refused: with 5 used,
    // a command carrying 5 gets REJECT_SEQUENCE.
    if (m.CommandSequence == 0 || m.CommandSequence <= gJrw2EnduranceLastMailboxCommandSequence) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_SEQUENCE;
    }
    // The size is checked first, so neither the CRC nor the zero-tail check reads past Payload;
    // every byte after the declared size must be zero.
    if (m.PayloadSize > JRW2_ENDURANCE_MAILBOX_PAYLOAD_MAX ||
        jrw_crc32(m.Payload, m.PayloadSize) != m.PayloadCrc32 ||
        !jrw2EnduranceBytesAllZero(m.Payload + m.PayloadSize,
                                   JRW2_ENDURANCE_MAILBOX_PAYLOAD_MAX - m.PayloadSize)) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_CRC;
    }
    switch (m.CommandKind) {
    case JRW2_ENDURANCE_MAILBOX_COMMAND_START:
        return startRejection(m, d);
    case JRW2_ENDURANCE_MAILBOX_COMMAND_STOP:
        return stopRejection(m, d);
    default:
        return JRW2_ENDURANCE_MAILBOX_REJECT_COMMAND;
    }
}

// ApiStatus only says accepted or refused, and the detailed cause is in RejectionReason; the boot
// witness and heartbeat let the host match the acknowledgement to this boot.
void publishAcknowledgement(const S_Jrw2EnduranceCommandMailbox& m, const Decoded& d, uint32_t rejection) {
    S_Jrw2EnduranceCommandAcknowledgement& a = gJrw2EnduranceCommandAcknowledgement;
    const S_Jrw2EnduranceBaselineStatus& s = gJrw2EnduranceBaselineStatus; // this thread writes it
    sdCardPublicationBegin(&a.PublishSequence);
    a.MailboxAbiVersion = JRW2_ENDURANCE_MAILBOX_ABI_VERSION;
    a.CommandKind = m.CommandKind;
    a.AcknowledgementState = rejection == JRW2_ENDURANCE_MAILBOX_REJECT_NONE
                                 ? JRW2_ENDURANCE_MAILBOX_ACK_ACCEPTED
                                 : JRW2_ENDURANCE_MAILBOX_ACK_REJECTED;
    a.HostPublishSequence = m.PublishSequence;
    a.CommandSequence = m.CommandSequence;
    a.ApiStatus =
        rejection == JRW2_ENDURANCE_MAILBOX_REJECT_NONE ? JRW_SDQ_REQUEST_ACCEPTED : JRW_SDQ_REQUEST_REFUSED;
    a.RejectionReason = rejection;
    memcpy(a.RequestId, d.request_id, sizeof(a.RequestId));
    memcpy(a.RunId, d.run_id, sizeof(a.RunId));
    a.BootSessionWitness[0] = s.BootSessionWitness[0];
    a.BootSessionWitness[1] = s.BootSessionWitness[1];
    a.FirmwareHeartbeat = s.Heartbeat;
    a.Reserved = 0;
    sdCardPublicationEnd(&a.PublishSequence);
}

} // namespace

void serviceJrw2EnduranceCommandMailbox(void) {
    // Word 0 is read alone first: zero means nothing is published and an odd value means the host
    // is mid-write. With 6 already taken, 7 is skipped and 8 is copied.
    const uint32_t published = mailboxWord(0);
    if (published == 0 || (published & 1u) != 0 || published <= gJrw2EnduranceLastMailboxPublishSequence) {
        return;
    }
    uint32_t* out = reinterpret_cast<uint32_t*>(&mSnapshot);
    for (uint32_t i = 0; i < kMailboxWords; ++i) {
        out[i] = mailboxWord(i);
    }
    // The barrier orders the copy before the second read of word 0. If that word changed, or the
    // copy's PublishSequence differs, the snapshot may mix two publications and is dropped until
    // the next pass.
    __DMB();
    if (mailboxWord(0) != published || mSnapshot.PublishSequence != published) {
        return; // the host is still writing: next pass
    }
    gJrw2EnduranceLastMailboxPublishSequence = published;
    Decoded decoded = {};
    const uint32_t rejection = rejectionOf(mSnapshot, &decoded);
    // A command with a valid layout uses up its sequence number, rejected or not.
    if (rejection != JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT &&
        mSnapshot.CommandSequence > gJrw2EnduranceLastMailboxCommandSequence) {
        gJrw2EnduranceLastMailboxCommandSequence = mSnapshot.CommandSequence;
    }
    publishAcknowledgement(mSnapshot, decoded, rejection);
}
