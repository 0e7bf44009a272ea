// The qualification service's functions called directly, outside the kernel, over the board's SD
// slot: a card in the slot as the SD card service left it, the configuration saves answered by a
// stand-in for the Misc thread that writes the persistence status as a save would, and the child
// diagnostics played by the test through their command words and status blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/AppVariables.h"
#include "core/AppVeeprom.h"
#include "qualification/JrwFullAddressScrub.h"
#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqInternal.h"
#include "qualification/JrwSdqJournal.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "tests/sdcard/sd_service_unit.h"
#include "usb/UsbService.h"
#include "vendor/jrw_embedded_log_store/core/crc32.h"

namespace tlq::test {

// A workflow state and a reason as the status block holds them.
constexpr std::uint32_t kState(E_JrwSdqWorkflowState s) {
    return static_cast<std::uint32_t>(s);
}
constexpr std::uint32_t kWhy(E_JrwSdqReason r) {
    return static_cast<std::uint32_t>(r);
}

class QualificationUnit : public SdServiceUnit {
  protected:
    void SetUp() override {
        SdServiceUnit::SetUp();
        set_persistence(1, 0, CONFIG_PERSISTENCE_COMMITTED, 1, 1);
        gRamConfig.Sys_UpdateCount = 1;
        SdCardInitializeJrwQualification();
    }

  public:
    // The persistence status as the Misc thread publishes it.
    static void set_persistence(std::uint32_t transaction, std::uint32_t attempt, std::uint32_t state,
                                std::uint32_t terminal, std::uint32_t committed_generation) {
        S_ConfigPersistenceStatus& p = gConfigPersistenceStatus;
        p.Sequence += 2;
        p.Transaction = transaction;
        p.Attempt = attempt;
        p.State = state;
        p.Terminal = terminal;
        p.CommittedGeneration = committed_generation;
    }

    // The Misc thread's save of a requested record: a new transaction that commits (or fails).
    static bool serve_save(bool commit = true) {
        if (gIsSaveConfigToEeprom == 0) {
            return false;
        }
        gIsSaveConfigToEeprom = 0;
        const S_ConfigPersistenceStatus p = gConfigPersistenceStatus;
        const std::uint32_t generation = gRamConfig.Sys_UpdateCount + 1;
        if (commit) {
            gRamConfig.Sys_UpdateCount = generation;
        }
        set_persistence(p.Transaction + 1, 1,
                        commit ? CONFIG_PERSISTENCE_COMMITTED : CONFIG_PERSISTENCE_FAILED_STORAGE, 1,
                        commit ? generation : p.CommittedGeneration);
        return true;
    }

    // One qualification pass, then the save it asked for.
    static void pass_and_save() {
        SdCardServiceJrwQualification();
        serve_save();
    }
    static void passes(int count) {
        for (int i = 0; i < count; ++i) {
            pass_and_save();
        }
    }

    static const S_JrwSdQualificationStatus& status() { return gJrwSdQualificationStatus; }

    // A commissioned card in the slot, taken into service (logging).
    void ready_card(std::uint32_t serial = 0x42) { commissioned_card_in_slot("card.img", serial); }
    // A blank card, classified as needing initialization.
    void blank_card(std::uint32_t serial = 0x43) {
        card_with_serial("blank.img", serial);
        detectAndClassifySdCard();
    }

    // Requests `service` and runs passes until the run left PAUSING (or `limit` passes).
    static std::uint32_t request(std::uint32_t service, std::uint32_t flags = 0,
                                 std::uint32_t confirmation = JRW_SDQ_DESTRUCTIVE_CONFIRMATION) {
        return SdCardRequestJrwQualificationSession(service, confirmation, flags);
    }

    // The journal words as a test writes them: a run of `mode` at `step` in state `state`.
    static void write_journal(std::uint32_t state, std::uint32_t mode, std::uint32_t step, std::uint32_t mask,
                              std::uint32_t flags, std::uint32_t run_id, const std::uint8_t cid[16],
                              std::uint32_t profile = jrwSdqProfileIdentity()) {
        std::uint32_t* w = gRamConfig.Log_Spares;
        w[0] = JRW_SDQ_JOURNAL_MAGIC;
        w[1] = 2u | state << 4 | mode << 7 | step << 9 | mask << 13 | flags << 24;
        w[2] = run_id;
        w[3] = profile;
        std::memcpy(&w[4], cid, 16);
    }

    // A power checkpoint as a test writes it.
    static void write_checkpoint(std::uint32_t run_id, const std::uint8_t cid[16], std::uint64_t sequence,
                                 std::uint32_t boundary, std::uint32_t state) {
        std::uint32_t* w = gRamConfig.Sys_SystemSpares;
        w[3] = JRW_SDQ_POWER_CHECKPOINT_MAGIC;
        w[4] = JRW_SDQ_POWER_CHECKPOINT_FORMAT;
        w[5] = run_id;
        w[6] = jrwSdqProfileIdentity();
        w[7] = static_cast<std::uint32_t>(sequence);
        w[8] = static_cast<std::uint32_t>(sequence >> 32);
        w[9] = boundary;
        w[10] = jrw_crc32(cid, 16);
        w[11] = state;
        w[12] = jrw_crc32(reinterpret_cast<const std::uint8_t*>(&w[3]), 36);
    }
};

} // namespace tlq::test
