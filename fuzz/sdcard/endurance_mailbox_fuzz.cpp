// The endurance command mailbox on any bytes a host may write, with an oracle of its own: a
// publication is taken once, the acknowledgement is complete and names the first failing check
// as an independent reading of the checks does, a start is queued only when accepted, and the
// consumed command sequence never goes back. No run is active, so every stop is refused by the API.
//
// Input: the 256 mailbox bytes, then an optional control byte (bit 0: zero the payload after its
// size, bit 1: seal the payload CRC, bit 2: mend magic, ABI version, size and reserved words, bit
// 3: make the publication even) and an optional 4-byte last consumed command sequence.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/AppVariables.h"
#include "qualification/Jrw2Endurance.h"
#include "qualification/Jrw2EnduranceInternal.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace {

constexpr uint32_t kNow = 301579200u;
const uint32_t kWitness[2] = {kNow, 0x5A5A1234u};

bool all_zero(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

bool token_valid(uint32_t t) {
    if (t == 0 || t == 0x4A325330u) {
        return true;
    }
    const uint32_t index = (t >> 8) & 0xFF;
    const uint32_t region = t & 0xFF;
    return (t >> 16) == 0x4A34u && index < 5 && region >= 1 && region <= 3 && !(region == 3 && index == 4);
}

bool request_valid(const S_Jrw2EnduranceBaselineRequest& r) {
    return r.AbiVersion == 1 && r.ProfileVersion == 1 && r.SafeStateConfirmation == 0x4A325353u &&
           token_valid(r.Reserved) && !all_zero(r.RequestId, 16) && !all_zero(r.RunId, 16) &&
           std::memcmp(r.ProfileSha256, gJrw2EnduranceProfileSha256, 32) == 0 &&
           !all_zero(r.FirmwareBundleSha256, 32) && !all_zero(r.FirmwareArtifactSha256, 32) &&
           !all_zero(r.DiagnosticMappingSha256, 32) && r.AuthorizationExpiresAt > kNow &&
           r.HeartbeatDeadlineTicks != 0 && r.StopDeadlineTicks != 0;
}

// The checks, read independently from the mailbox's contract.
uint32_t expected_rejection(const S_Jrw2EnduranceCommandMailbox& m, uint32_t last_consumed) {
    if (m.Magic != 0x4A32434Du || m.MailboxAbiVersion != 1 || m.ObjectSize != 256 || m.Reserved[0] != 0 ||
        m.Reserved[1] != 0) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT;
    }
    if (m.CommandSequence == 0 || m.CommandSequence <= last_consumed) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_SEQUENCE;
    }
    if (m.PayloadSize > 216 || jrw_crc32_bitwise(m.Payload, m.PayloadSize) != m.PayloadCrc32 ||
        !all_zero(m.Payload + m.PayloadSize, 216 - m.PayloadSize)) {
        return JRW2_ENDURANCE_MAILBOX_REJECT_CRC;
    }
    if (m.CommandKind == 1) {
        S_Jrw2EnduranceBaselineRequest r;
        std::memcpy(&r, m.Payload, sizeof(r));
        if (m.PayloadSize != 216 || !token_valid(r.Reserved)) {
            return JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD;
        }
        return request_valid(r) ? JRW2_ENDURANCE_MAILBOX_REJECT_NONE : JRW2_ENDURANCE_MAILBOX_REJECT_API;
    }
    if (m.CommandKind == 2) {
        uint32_t version;
        std::memcpy(&version, m.Payload, 4);
        return m.PayloadSize != 40 || version != 1 ? JRW2_ENDURANCE_MAILBOX_REJECT_PAYLOAD
                                                   : JRW2_ENDURANCE_MAILBOX_REJECT_API;
    }
    return JRW2_ENDURANCE_MAILBOX_REJECT_COMMAND;
}

void reset(uint32_t last_consumed) {
    gSeconds2017 = kNow;
    gJrw2EnduranceLastIdentityValid = false;
    gJrw2EnduranceLastMailboxPublishSequence = 0;
    gJrw2EnduranceLastMailboxCommandSequence = last_consumed;
    jrw2EnduranceResetAtBoot(kWitness);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    S_Jrw2EnduranceCommandMailbox m{};
    std::memcpy(&m, data, size < sizeof(m) ? size : sizeof(m));
    const uint8_t control = size > sizeof(m) ? data[sizeof(m)] : 0;
    uint32_t last_consumed = 0;
    if (size >= sizeof(m) + 5) {
        std::memcpy(&last_consumed, data + sizeof(m) + 1, 4);
    }
    const uint32_t payload_size = m.PayloadSize <= 216 ? m.PayloadSize : 216;
    if ((control & 1) != 0) {
        std::memset(m.Payload + payload_size, 0, 216 - payload_size);
    }
    if ((control & 2) != 0) {
        m.PayloadCrc32 = jrw_crc32(m.Payload, payload_size);
    }
    if ((control & 4) != 0) {
        m.Magic = JRW2_ENDURANCE_MAILBOX_MAGIC;
        m.MailboxAbiVersion = 1;
        m.ObjectSize = 256;
        m.Reserved[0] = m.Reserved[1] = 0;
    }
    if ((control & 8) != 0) {
        m.PublishSequence = (m.PublishSequence & ~1u) | 2u;
    }
    reset(last_consumed);
    const S_Jrw2EnduranceCommandAcknowledgement before = gJrw2EnduranceCommandAcknowledgement;

    gJrw2EnduranceCommandMailbox = m;
    serviceJrw2EnduranceCommandMailbox();
    const S_Jrw2EnduranceCommandAcknowledgement& ack = gJrw2EnduranceCommandAcknowledgement;
    const bool complete = m.PublishSequence != 0 && (m.PublishSequence & 1u) == 0;
    if ((ack.PublishSequence & 1u) != 0) {
        abort(); // an acknowledgement is never left half written
    }
    if (!complete) {
        if (std::memcmp(&before, &ack, sizeof(ack)) != 0 || gJrw2EnduranceStartPending) {
            abort(); // an incomplete publication is not taken
        }
        return 0;
    }
    const uint32_t rejection = expected_rejection(m, last_consumed);
    const bool accepted = rejection == JRW2_ENDURANCE_MAILBOX_REJECT_NONE;
    if (ack.PublishSequence != before.PublishSequence + 2 || ack.HostPublishSequence != m.PublishSequence ||
        ack.RejectionReason != rejection || ack.ApiStatus != (accepted ? 0u : 0x1Du) ||
        ack.AcknowledgementState != (accepted ? 1u : 2u) || ack.CommandSequence != m.CommandSequence ||
        ack.BootSessionWitness[1] != kWitness[1] || gJrw2EnduranceStartPending != accepted) {
        abort();
    }
    if (gJrw2EnduranceLastMailboxCommandSequence < last_consumed ||
        (rejection != JRW2_ENDURANCE_MAILBOX_REJECT_LAYOUT && m.CommandSequence > last_consumed &&
         gJrw2EnduranceLastMailboxCommandSequence != m.CommandSequence)) {
        abort();
    }
    if (accepted && std::memcmp(gJrw2EndurancePendingRequest.RequestId, m.Payload + 16, 16) != 0) {
        abort();
    }
    // Taken once: the same publication again changes nothing.
    const S_Jrw2EnduranceCommandAcknowledgement after = ack;
    serviceJrw2EnduranceCommandMailbox();
    if (std::memcmp(&after, &ack, sizeof(ack)) != 0) {
        abort();
    }
    return 0;
}
