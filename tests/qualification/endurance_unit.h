// The endurance run's functions called directly over the board's SD slot, with a commissioned
// card in service: valid requests built as a test host builds them, work units run one by one,
// and the command mailbox published as a host publishes it.
#pragma once

#include <cstring>

#include "qualification/Jrw2Endurance.h"
#include "qualification/Jrw2EnduranceInternal.h"
#include "sdcard/SdCardExport.h"
#include "tests/qualification/qualification_unit.h"

namespace tlq::test {

class EnduranceUnit : public QualificationUnit {
  protected:
    void SetUp() override {
        QualificationUnit::SetUp();
        std::memset(&gJrw2EnduranceCommandMailbox, 0, sizeof(gJrw2EnduranceCommandMailbox));
        gJrw2EnduranceLastMailboxPublishSequence = 0;
        gJrw2EnduranceLastMailboxCommandSequence = 0;
        gJrw2EnduranceLastIdentityValid = false;
        jrw2EnduranceResetAtBoot(kWitness);
    }

  public:
    static constexpr std::uint32_t kWitness[2] = {0x1234, 0x5678};

    static const S_Jrw2EnduranceBaselineStatus& endurance() { return gJrw2EnduranceBaselineStatus; }

    // A request a test host would send for the card in the slot, ids from `id`.
    static S_Jrw2EnduranceBaselineRequest valid_request(std::uint32_t id = 1, std::uint32_t reserved = 0) {
        S_Jrw2EnduranceBaselineRequest r{};
        r.AbiVersion = 1;
        r.ProfileVersion = 1;
        r.SafeStateConfirmation = JRW2_ENDURANCE_BASELINE_SAFE_STATE_TOKEN;
        r.Reserved = reserved;
        r.RequestId[0] = 0x100 + id;
        r.RunId[3] = 0x200 + id;
        r.BootSessionWitness[0] = kWitness[0];
        r.BootSessionWitness[1] = kWitness[1];
        std::memcpy(r.ProfileSha256, gJrw2EnduranceProfileSha256, 32);
        r.FirmwareBundleSha256[0] = 1;
        r.FirmwareArtifactSha256[31] = 2;
        r.DiagnosticMappingSha256[7] = 3;
        std::memcpy(r.CidRaw, identity().Raw, 16);
        r.AuthorizationExpiresAt = static_cast<std::uint64_t>(gSeconds2017) + 3600;
        r.HeartbeatDeadlineTicks = 500;
        r.StopDeadlineTicks = 500;
        return r;
    }

    // Work units until the run is no longer active or `limit` units ran; the units run.
    static std::uint32_t units(std::uint32_t limit) {
        std::uint32_t n = 0;
        while (n < limit && jrw2EnduranceStartPendingOrActive()) {
            serviceJrw2EnduranceBaseline();
            ++n;
        }
        return n;
    }

    // Publishes a command in the mailbox as a host does: odd while written, then `sequence`.
    static void publish(std::uint32_t publication, std::uint32_t kind, std::uint32_t command_sequence,
                        const void* payload, std::uint32_t size) {
        S_Jrw2EnduranceCommandMailbox& m = gJrw2EnduranceCommandMailbox;
        m.PublishSequence = publication - 1;
        m.Magic = JRW2_ENDURANCE_MAILBOX_MAGIC;
        m.MailboxAbiVersion = 1;
        m.ObjectSize = 256;
        m.CommandKind = kind;
        m.CommandSequence = command_sequence;
        m.PayloadSize = size;
        std::memset(m.Payload, 0, sizeof(m.Payload));
        std::memcpy(m.Payload, payload, size);
        m.PayloadCrc32 = jrw_crc32(m.Payload, size);
        m.Reserved[0] = m.Reserved[1] = 0;
        m.PublishSequence = publication;
    }
};

} // namespace tlq::test
