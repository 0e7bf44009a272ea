// The initialization command mailbox and the status block, served directly: one request for each
// rejection reason, in the order of the checks (each row also breaks every later check, so the
// first failing check is the one reported), then the accepted one; the publication rules of the
// mailbox, the acknowledgement and the status block.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "qualification/JrwFullAddressScrub.h"
#include "sd_service_unit.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace {

using tlq::test::kUnitNow;
using tlq::test::SdServiceUnit;

using Mailbox = S_JrwInitializationCommandMailbox;

void reseal(Mailbox& m) {
    m.PayloadCrc32 = jrw_crc32(reinterpret_cast<const std::uint8_t*>(&m.Payload), sizeof(m.Payload));
}

class InitializationMailbox : public SdServiceUnit {
  protected:
    void SetUp() override {
        SdServiceUnit::SetUp();
        card_with_serial("card.img", 0x71);
        detectAndClassifySdCard();
        ASSERT_TRUE(SdCardJrwInitializationEligible());
    }

    // A complete, valid publication for the card in the slot.
    Mailbox valid(std::uint32_t publish, std::uint32_t command) {
        Mailbox m{};
        m.PublishSequence = publish;
        m.Magic = JRW_INITIALIZATION_MAILBOX_MAGIC;
        m.MailboxAbiVersion = JRW_INITIALIZATION_MAILBOX_ABI_VERSION;
        m.ObjectSize = sizeof(Mailbox);
        m.CommandKind = JRW_INITIALIZATION_MAILBOX_COMMAND_START;
        m.CommandSequence = command;
        m.PayloadSize = sizeof(S_JrwInitializationRequest);
        S_JrwInitializationRequest& r = m.Payload;
        r.AbiVersion = JRW_INITIALIZATION_ABI_VERSION;
        r.SafeStateConfirmation = JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION;
        for (std::uint32_t i = 0; i < 4; ++i) {
            r.RequestId[i] = 0x100 + command + i;
            r.OperationId[i] = 0x200 + command + i;
        }
        r.BootSessionWitness[0] = gJrwInitializationStatus.BootSessionWitness[0];
        r.BootSessionWitness[1] = gJrwInitializationStatus.BootSessionWitness[1];
        std::memset(r.FirmwareBundleSha256, 0x11, 32);
        std::memset(r.FirmwareArtifactSha256, 0x22, 32);
        std::memset(r.DiagnosticMappingSha256, 0x33, 32);
        std::memcpy(r.CidRaw, identity().Raw, 16);
        r.AuthorizationExpiresAt = gSeconds2017 + 600;
        reseal(m);
        return m;
    }
    // The host writes the mailbox; the SD Card Thread's pass serves it.
    static void publish_and_serve(const Mailbox& m) {
        gJrwInitializationCommandMailbox = m;
        serviceJrwInitializationCommandMailbox();
    }
    static const S_JrwInitializationCommandAcknowledgement& ack() {
        return gJrwInitializationCommandAcknowledgement;
    }
};

struct Row {
    const char* name;
    std::function<void(Mailbox&)> mutate;
    std::uint32_t rejection;
};

// Breaks every check after the mailbox's layout and sequence: CRC, command kind and payload.
void break_later_than_sequence(Mailbox& m) {
    m.Payload.AbiVersion = 9;
    m.PayloadCrc32 ^= 1u;
    m.CommandKind = 7;
}

TEST_F(InitializationMailbox, EachRejectionInCheckOrderThenTheAcceptedRequest) {
    const auto api = [](std::function<void(S_JrwInitializationRequest&)> change) {
        return [change](Mailbox& m) {
            change(m.Payload);
            reseal(m);
        };
    };
    const std::vector<Row> rows = {
        {"magic",
         [](Mailbox& m) {
             m.Magic = 0x4A494E4A;
             m.CommandSequence = 0;
             break_later_than_sequence(m);
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT},
        {"mailbox ABI version",
         [](Mailbox& m) {
             m.MailboxAbiVersion = 2;
             break_later_than_sequence(m);
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT},
        {"object size", [](Mailbox& m) { m.ObjectSize = 255; }, JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT},
        {"reserved word", [](Mailbox& m) { m.Reserved[11] = 1; }, JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT},
        {"command sequence 0",
         [](Mailbox& m) {
             m.CommandSequence = 0;
             break_later_than_sequence(m);
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_SEQUENCE},
        {"command sequence not above the last consumed",
         [](Mailbox& m) {
             m.CommandSequence = gJrwInitializationLastMailboxCommandSequence;
             break_later_than_sequence(m);
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_SEQUENCE},
        {"payload size",
         [](Mailbox& m) {
             m.PayloadSize = 175;
             m.CommandKind = 7;
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_CRC},
        {"payload CRC",
         [](Mailbox& m) {
             m.PayloadCrc32 ^= 1u;
             m.CommandKind = 7;
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_CRC},
        {"command kind",
         [](Mailbox& m) {
             m.CommandKind = 2;
             m.Payload.AbiVersion = 9;
             reseal(m);
         },
         JRW_INITIALIZATION_MAILBOX_REJECT_COMMAND},
        {"request ABI version", api([](S_JrwInitializationRequest& r) { r.AbiVersion = 2; }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"safe-state confirmation", api([](S_JrwInitializationRequest& r) { r.SafeStateConfirmation += 1; }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"request id zero", api([](S_JrwInitializationRequest& r) { std::memset(r.RequestId, 0, 16); }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"operation id zero", api([](S_JrwInitializationRequest& r) { std::memset(r.OperationId, 0, 16); }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"bundle digest zero",
         api([](S_JrwInitializationRequest& r) { std::memset(r.FirmwareBundleSha256, 0, 32); }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"artifact digest zero",
         api([](S_JrwInitializationRequest& r) { std::memset(r.FirmwareArtifactSha256, 0, 32); }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"mapping digest zero",
         api([](S_JrwInitializationRequest& r) { std::memset(r.DiagnosticMappingSha256, 0, 32); }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"reserved payload word", api([](S_JrwInitializationRequest& r) { r.Reserved[1] = 1; }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"expires at the current second",
         api([](S_JrwInitializationRequest& r) { r.AuthorizationExpiresAt = kUnitNow; }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"witness of another boot", api([](S_JrwInitializationRequest& r) { r.BootSessionWitness[1] ^= 1u; }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"another card", api([](S_JrwInitializationRequest& r) { r.CidRaw[12] ^= 1u; }),
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"card not eligible", [](Mailbox&) { gJrwMediaStatus.State = JRW_MEDIA_STATE_IO_ERROR; },
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"conflicting operation",
         [](Mailbox&) { gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND; },
         JRW_INITIALIZATION_MAILBOX_REJECT_API},
        {"accepted", [](Mailbox&) {}, JRW_INITIALIZATION_MAILBOX_REJECT_NONE},
    };
    std::uint32_t publish = 0;
    std::uint32_t command = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        publish += 2;
        command += 10;
        gJrwMediaStatus.State = JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN;
        gJrwFullAddressScrubCommand = 0;
        Mailbox m = valid(publish, command);
        row.mutate(m);
        const std::uint32_t consumed_before = gJrwInitializationLastMailboxCommandSequence;
        const std::uint32_t ack_before = ack().PublishSequence;
        publish_and_serve(m);

        const bool accepted = row.rejection == JRW_INITIALIZATION_MAILBOX_REJECT_NONE;
        EXPECT_EQ(ack_before + 2, ack().PublishSequence);
        EXPECT_EQ(publish, ack().HostPublishSequence);
        EXPECT_EQ(m.CommandSequence, ack().CommandSequence);
        EXPECT_EQ(m.CommandKind, ack().CommandKind);
        EXPECT_EQ(accepted ? JRW_INITIALIZATION_MAILBOX_ACK_ACCEPTED
                           : JRW_INITIALIZATION_MAILBOX_ACK_REJECTED,
                  ack().AcknowledgementState);
        EXPECT_EQ(row.rejection, ack().RejectionReason);
        EXPECT_EQ(accepted ? 0u : 0x1Du, ack().ApiStatus);
        EXPECT_EQ(gJrwInitializationStatus.BootSessionWitness[1], ack().BootSessionWitness[1]);
        EXPECT_EQ(gJrwInitializationStatus.Heartbeat, ack().FirmwareHeartbeat);
        // The ids are echoed when the payload was decoded.
        const bool decoded = accepted || row.rejection == JRW_INITIALIZATION_MAILBOX_REJECT_API;
        EXPECT_EQ(decoded ? m.Payload.RequestId[3] : 0u, ack().RequestId[3]);
        EXPECT_EQ(decoded ? m.Payload.OperationId[0] : 0u, ack().OperationId[0]);
        // A command with a valid layout uses up its sequence number, rejected or not.
        const bool consumes =
            row.rejection != JRW_INITIALIZATION_MAILBOX_REJECT_LAYOUT && m.CommandSequence > consumed_before;
        EXPECT_EQ(consumes ? m.CommandSequence : consumed_before,
                  gJrwInitializationLastMailboxCommandSequence);
        EXPECT_EQ(accepted, gJrwInitializeRequested);
    }
    // The accepted request is published for the host with its ids and the card, and armed.
    const S_JrwInitializationStatus& s = gJrwInitializationStatus;
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_REQUEST_PENDING), s.State);
    EXPECT_EQ(0x100u + command, s.RequestId[0]);
    EXPECT_EQ(0x203u + command, s.OperationId[3]);
    EXPECT_EQ(0, std::memcmp(identity().Raw, s.CidRaw, 16));
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_MEDIA_STATE_INITIALIZE_PENDING), s.MediaState);
    EXPECT_EQ(0, std::memcmp(identity().Raw, gJrwInitializeApprovedCid, 16));
}

// The same ids are not accepted twice, even after the first request's run ended.
TEST_F(InitializationMailbox, RepeatedRequestOrOperationIdIsRefused) {
    publish_and_serve(valid(2, 1));
    ASSERT_EQ(JRW_INITIALIZATION_MAILBOX_ACK_ACCEPTED, ack().AcknowledgementState);
    initializeJrwWholeCard();
    ASSERT_EQ(1000u, gGenericProgressPercent);
    const Mailbox first = valid(2, 1);
    for (const bool same_request : {true, false}) {
        Mailbox m = valid(4 + (same_request ? 0 : 2), 2 + (same_request ? 0 : 1));
        if (same_request) {
            std::memcpy(m.Payload.RequestId, first.Payload.RequestId, 16);
        } else {
            std::memcpy(m.Payload.OperationId, first.Payload.OperationId, 16);
        }
        reseal(m);
        publish_and_serve(m);
        EXPECT_EQ(JRW_INITIALIZATION_MAILBOX_REJECT_API, ack().RejectionReason) << same_request;
    }
    publish_and_serve(valid(8, 4));
    EXPECT_EQ(JRW_INITIALIZATION_MAILBOX_ACK_ACCEPTED, ack().AcknowledgementState);
}

// A publication counts once it is complete (even) and above the last one taken; it is taken once.
TEST_F(InitializationMailbox, OnlyCompleteNewPublicationsAreTakenOnce) {
    Mailbox m = valid(3, 1); // odd: the host is writing
    publish_and_serve(m);
    EXPECT_EQ(2u, ack().PublishSequence); // the boot reset's publication only
    m.PublishSequence = 4;
    publish_and_serve(m);
    EXPECT_EQ(4u, ack().PublishSequence);
    EXPECT_EQ(JRW_INITIALIZATION_MAILBOX_ACK_ACCEPTED, ack().AcknowledgementState);
    serviceJrwInitializationCommandMailbox(); // next pass: nothing new
    EXPECT_EQ(4u, ack().PublishSequence);
    // Republished with a larger sequence but the same command: its sequence was used up.
    m.PublishSequence = 6;
    publish_and_serve(m);
    EXPECT_EQ(JRW_INITIALIZATION_MAILBOX_REJECT_SEQUENCE, ack().RejectionReason);
    m.PublishSequence = 0; // never published
    publish_and_serve(m);
    EXPECT_EQ(6u, ack().HostPublishSequence);
}

// The status block follows the accepted request through the commissioning: every publication is
// complete (even sequence) and adds one to the heartbeat; the witness stays.
TEST_F(InitializationMailbox, StatusBlockFollowsTheRunToItsProof) {
    const std::uint32_t witness = gJrwInitializationStatus.BootSessionWitness[0];
    publish_and_serve(valid(2, 1));
    EXPECT_EQ(1u, gJrwInitializationStatus.Heartbeat);
    std::vector<std::uint32_t> states;
    std::vector<std::uint32_t> heartbeats;
    card().before_write() = [&](std::uint64_t, std::uint32_t) {
        S_JrwInitializationStatus copy;
        SdCardGetJrwInitializationStatus(&copy);
        EXPECT_EQ(0u, copy.PublishSequence % 2);
        states.push_back(copy.State);
        heartbeats.push_back(copy.Heartbeat);
    };
    tx_sim_set_deadline(sim::kSecond); // the ticks the run takes
    initializeJrwWholeCard();
    card().before_write() = nullptr;
    const S_JrwInitializationStatus& s = gJrwInitializationStatus;
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_COMPLETED), s.State);
    EXPECT_EQ(JRW_INITIALIZATION_TERMINAL_ALL, s.TerminalProof);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_INIT_PHASE_COMPLETE), s.InitializationPhase);
    EXPECT_EQ(static_cast<std::uint32_t>(JRW_MEDIA_STATE_JRW_READY), s.MediaState);
    EXPECT_EQ(1u, s.AcknowledgedRecords);
    EXPECT_EQ(7u, s.LastLaneMask);
    EXPECT_EQ(witness, s.BootSessionWitness[0]);
    EXPECT_LE(s.StartTick, s.EndTick);
    // Acceptance, the eleven phases of a card without an open session, and the end.
    EXPECT_EQ(13u, s.Heartbeat);
    ASSERT_FALSE(states.empty());
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(static_cast<std::uint32_t>(JRW_INITIALIZATION_RUNNING), states[i]);
        EXPECT_TRUE(i == 0 || heartbeats[i - 1] <= heartbeats[i]);
    }
    EXPECT_FALSE(gJrwInitializationActiveRequestValid);
}

// Both ways in refuse while a diagnostic of the card is asked for; each needs the confirmation of
// its own kind. Once the word is clear, the operator's request is taken in the SD Card Thread's
// next pass.
TEST_F(InitializationMailbox, RequestsAreHeldByAHostDiagnosticWord) {
    gJrwFullAddressScrubCommand = JRW_FULL_ADDRESS_SCRUB_RUN_COMMAND;
    publish_and_serve(valid(2, 1));
    EXPECT_EQ(JRW_INITIALIZATION_MAILBOX_REJECT_API, ack().RejectionReason);
    EXPECT_EQ(3u, SdCardRequestJrwInitialization(JRW_INITIALIZATION_SAFE_STATE_CONFIRMATION));
    EXPECT_EQ(0x1Du, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    gJrwFullAddressScrubCommand = 0;
    EXPECT_EQ(0u, SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    EXPECT_FALSE(gJrwInitializeRequested); // the SD Card Thread takes it in its next pass
    takeJrwOperatorInitializationRequest();
    EXPECT_TRUE(gJrwInitializeRequested);
    EXPECT_EQ(0u, gJrwInitializationStatus.RequestId[0]);
}

} // namespace
