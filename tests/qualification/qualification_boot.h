// Boots of the whole firmware for the qualification: a card in the slot, the qualification's
// status reported from inside a boot, the journal and checkpoint words read back from the data
// flash the boots left (both configuration copies), and requests made from a thread of the test
// as the operator interface makes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/AppVeeprom.h"
#include "qualification/JrwSdQualification.h"
#include "qualification/JrwSdqJournal.h"
#include "tests/sdcard/sd_service_fixture.h"

namespace tlq::test {

// The qualification's status and words, reported from inside a boot under `prefix`.
inline void report_qualification(const std::string& prefix) {
    const S_JrwSdQualificationStatus& s = gJrwSdQualificationStatus;
    const auto put = [&prefix](const std::string& key, long long value) {
        report_value(prefix + key, value);
    };
    put("workflow", s.WorkflowState);
    put("reason", s.TerminalReason);
    put("run", s.RunId);
    put("mode", s.Mode);
    put("leaf", s.CurrentLeaf);
    put("step", s.CurrentStep);
    put("mask", s.CompletedStepMask);
    put("disposition", s.FinalDisposition);
    put("resume", s.ResumeValidationMask);
    put("sequence", s.PublishSequence);
    for (std::uint32_t i = 0; i < JRW_SDQ_RESULT_COUNT; ++i) {
        put("result" + std::to_string(i), s.Result[i].TechnicalResult);
        put("why" + std::to_string(i), s.Result[i].Reason);
    }
    put("journal", gRamConfig.Log_Spares[0]);
}

// Words of a configuration copy in the data flash a boot left.
struct StoredConfigWords {
    std::uint32_t journal[JRW_SDQ_JOURNAL_WORDS];
    std::uint32_t checkpoint[JRW_SDQ_POWER_CHECKPOINT_WORDS];
    std::uint32_t generation;
};

inline StoredConfigWords stored_config_words(const std::string& data_dir, int copy) {
    const std::string flash = TempDir::read(data_dir + "/dataflash.bin");
    StoredConfigWords w{};
    const std::size_t base = copy == 0 ? 0 : VEEPROM_SIZEOF_STRUCTURE;
    if (flash.size() >= base + sizeof(S_Config)) {
        std::memcpy(w.journal, flash.data() + base + offsetof(S_Config, Log_Spares), sizeof(w.journal));
        std::memcpy(w.checkpoint, flash.data() + base + offsetof(S_Config, Sys_SystemSpares) + 12,
                    sizeof(w.checkpoint));
        std::memcpy(&w.generation, flash.data() + base + offsetof(S_Config, Sys_UpdateCount), 4);
    }
    return w;
}

// The copy of the newest generation.
inline StoredConfigWords newest_config_words(const std::string& data_dir) {
    const StoredConfigWords a = stored_config_words(data_dir, 0);
    const StoredConfigWords b = stored_config_words(data_dir, 1);
    return static_cast<std::int32_t>(a.generation - b.generation) > 0 ? a : b;
}

// Waits in a scenario thread until the qualification's published state is `state`.
inline bool wait_for_workflow(std::uint32_t state, std::uint32_t budget = 3000) {
    return wait_until(
        [state] {
            S_JrwSdQualificationStatus s;
            return SdCardGetJrwQualificationStatus(&s)->WorkflowState == state;
        },
        budget);
}

inline void wait_for_sd_service() {
    wait_until([] { return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0; });
}

} // namespace tlq::test
