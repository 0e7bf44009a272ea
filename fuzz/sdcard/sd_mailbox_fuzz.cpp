// The initialization mailbox on any bytes a host may write, with an oracle of its own: a
// publication is taken once, the acknowledgement is complete and names the first failing check
// as an independent reading of the checks does, a request is armed only when accepted, and the
// consumed command sequence never goes back.
//
// Input: the 256 mailbox bytes, then an optional control byte (bit 0: seal the payload CRC, bit 1:
// mend magic, ABI version and size, bit 2: make the publication even, bit 3: the card is not
// eligible) and an optional 4-byte last consumed command sequence.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/AppVariables.h"
#include "sdcard/SdCardInitialization.h"
#include "sdcard/SdCardStatus.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace {

constexpr uint32_t kNow = 301579200u;
const uint32_t kWitness[2] = {kNow, 0x5A5A1234u};
const uint8_t kCid[16] = {0x03, 'S', 'D', 'S', 'C', '1', '6', 'G', 0x80, 1, 2, 3, 4, 0x01, 0x76, 0x91};

bool all_zero(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

// The checks, read independently from the mailbox's contract.
uint32_t expected_rejection(const S_JrwInitializationCommandMailbox& m, uint32_t last_consumed,
                            bool eligible) {
    if (m.Magic != 0x4A494E49u || m.MailboxAbiVersion != 1 || m.ObjectSize != 256 ||
        !all_zero(m.Reserved, 48)) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT;
    }
    if (m.CommandSequence == 0 || m.CommandSequence <= last_consumed) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_SEQUENCE;
    }
    if (m.PayloadSize != 176 ||
        jrw_crc32_bitwise(reinterpret_cast<const uint8_t*>(&m.Payload), 176) != m.PayloadCrc32) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_CRC;
    }
    if (m.CommandKind != 1) {
        return JRW_INITIALIZATION_MAILBOX_REJECT_COMMAND;
    }
    const S_JrwInitializationRequest& r = m.Payload;
    const bool valid =
        r.AbiVersion == 1 && r.SafeStateConfirmation == JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION &&
        !all_zero(r.RequestId, 16) && !all_zero(r.OperationId, 16) && !all_zero(r.FirmwareBundleSha256, 32) &&
        !all_zero(r.FirmwareArtifactSha256, 32) && !all_zero(r.DiagnosticMappingSha256, 32) &&
        r.Reserved[0] == 0 && r.Reserved[1] == 0 && r.AuthorizationExpiresAt > kNow &&
        r.BootSessionWitness[0] == kWitness[0] && r.BootSessionWitness[1] == kWitness[1] &&
        std::memcmp(r.CidRaw, kCid, 16) == 0 && eligible;
    return valid ? JRW_INITIALIZATION_MAILBOX_REJECT_NONE : JRW_INITIALIZATION_MAILBOX_REJECT_API;
}

void reset(bool eligible, uint32_t last_consumed) {
    std::memset(&gSdCardIdentity, 0, sizeof(gSdCardIdentity));
    gSdCardIdentity.Available = 1;
    std::memcpy(gSdCardIdentity.Raw, kCid, 16);
    gSdCardDetectionStatus = {SD_CARD_DETECTION_NEEDS_INITIALIZATION, 1, 1};
    std::memset(&gJrwMediaStatus, 0, sizeof(gJrwMediaStatus));
    gJrwMediaStatus.State = eligible ? JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN : JRW_MEDIA_STATE_PROBING;
    gSeconds2017 = kNow;
    gJrwInitializeRequested = false;
    gJrwInitializationActiveRequestValid = false;
    gJrwInitializationLastIdentityValid = false;
    gJrwInitializationLastMailboxPublishSequence = 0;
    gJrwInitializationLastMailboxCommandSequence = last_consumed;
    jrwInitializationResetAtBoot(kWitness);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    S_JrwInitializationCommandMailbox m{};
    std::memcpy(&m, data, size < sizeof(m) ? size : sizeof(m));
    const uint8_t control = size > sizeof(m) ? data[sizeof(m)] : 0;
    uint32_t last_consumed = 0;
    if (size >= sizeof(m) + 5) {
        std::memcpy(&last_consumed, data + sizeof(m) + 1, 4);
    }
    if ((control & 2) != 0) {
        m.Magic = JRW_INITIALIZATION_MAILBOX_MAGIC;
        m.MailboxAbiVersion = 1;
        m.ObjectSize = 256;
    }
    if ((control & 1) != 0) {
        m.PayloadCrc32 = jrw_crc32(reinterpret_cast<const uint8_t*>(&m.Payload), sizeof(m.Payload));
    }
    if ((control & 4) != 0) {
        m.PublishSequence = (m.PublishSequence & ~1u) | 2u;
    }
    const bool eligible = (control & 8) == 0;
    reset(eligible, last_consumed);
    const S_JrwInitializationCommandAcknowledgement before = gJrwInitializationCommandAcknowledgement;

    gJrwInitializationCommandMailbox = m;
    serviceJrwInitializationCommandMailbox();
    const S_JrwInitializationCommandAcknowledgement& ack = gJrwInitializationCommandAcknowledgement;
    const bool complete = m.PublishSequence != 0 && (m.PublishSequence & 1u) == 0;
    if ((ack.PublishSequence & 1u) != 0) {
        abort(); // an acknowledgement is never left half written
    }
    if (!complete) {
        if (std::memcmp(&before, &ack, sizeof(ack)) != 0 || gJrwInitializeRequested) {
            abort(); // an incomplete publication is not taken
        }
        return 0;
    }
    const uint32_t rejection = expected_rejection(m, last_consumed, eligible);
    const bool accepted = rejection == JRW_INITIALIZATION_MAILBOX_REJECT_NONE;
    if (ack.PublishSequence != before.PublishSequence + 2 || ack.HostPublishSequence != m.PublishSequence ||
        ack.RejectionReason != rejection || ack.ApiStatus != (accepted ? 0u : 0x1Du) ||
        ack.AcknowledgementState != (accepted ? 1u : 2u) || gJrwInitializeRequested != accepted) {
        abort();
    }
    if (gJrwInitializationLastMailboxCommandSequence < last_consumed ||
        (rejection != JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT && m.CommandSequence > last_consumed &&
         gJrwInitializationLastMailboxCommandSequence != m.CommandSequence)) {
        abort();
    }
    if (accepted && (gJrwInitializationStatus.State != JRW_INITIALIZATION_REQUEST_PENDING ||
                     std::memcmp(gJrwInitializationStatus.RequestId, m.Payload.RequestId, 16) != 0)) {
        abort();
    }
    // Taken once: the same publication again changes nothing.
    const S_JrwInitializationCommandAcknowledgement after = ack;
    serviceJrwInitializationCommandMailbox();
    if (std::memcmp(&after, &ack, sizeof(ack)) != 0) {
        abort();
    }
    return 0;
}
