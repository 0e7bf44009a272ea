// What the unit did during a run, told at its end in words a person reads at a glance: the
// chamber's temperature and set point, the records stored on the card and dropped, the card's
// state, the alarms raised and ended, the sounds played, the USB jobs run.
//
// Each boot is a child process, so the watch lives in memory shared with them: every virtual second
// the running boot notes what the firmware shows (as a debugger would read it); the parent adds
// each boot's counts to the run's when the boot ends, and reads the cards' stores before and after
// the run for the records they took.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"
#include "sim/media/sd_card_store.h"

namespace sim {

// A few seconds of the chamber's alarm slots from raising to ending.
struct AlarmEpisode {
    std::uint8_t type = 0; // 0 door, 1 chamber temperature
    char message[48] = {};
    Nanos raised = 0;     // run time
    Nanos ended = kNever; // run time; kNever while it is raised
    bool ended_by_restart = false;
};

inline constexpr int kUsbJobKindCount = 7;

// The shared record.
struct RunWatch {
    bool seen = false; // a second was watched
    float chamber_c = 0;
    bool chamber_valid = false;
    float set_point_c = 0;
    bool card_present = false;
    char card_image[256] = {};        // the card in the slot (cut when longer)
    std::uint32_t card_state = 0;     // gSdCardState
    std::uint32_t media_state = 0;    // gJrwMediaStatus.State
    std::uint32_t card_available = 0; // gIsSdCardAvailable (the earlier release's FAT card)
    // The running boot's counters since its start.
    std::uint32_t boot_dropped = 0;
    // The earlier release's: records its SD Card Thread took, and those no hour file took.
    std::uint32_t boot_taken = 0;
    std::uint32_t boot_not_written = 0;
    std::uint32_t boot_usb_jobs[kUsbJobKindCount] = {};
    // The alarm episodes of the run, in order (the first kEpisodes of them).
    static constexpr int kEpisodes = 32;
    AlarmEpisode episodes[kEpisodes];
    std::uint32_t episode_count = 0;
    std::int32_t open[2] = {-1, -1}; // the raised episode of each slot
};

// The figures of the run for the last line.
struct RunFigures {
    Nanos virtual_time = 0;
    double wall_seconds = 0;
    unsigned boots = 0;
    std::string data_dir;
};

class SoundRecording;

class RunSummary {
  public:
    // Parent, before the first boot: the shared watch, and the stores of the card images the run
    // may use (missing ones count as empty).
    bool start(const std::vector<std::string>& card_images);
    // In a boot, once a virtual second: `run_time` is the time since the start of the run.
    void second(Nanos run_time);
    // Parent, after each boot that ended at `run_time`: the boot's counts join the run's; alarm
    // slots raised when the boot ended by a reset or a power cut ended with it.
    void boot_ended(Nanos run_time, bool run_goes_on);
    // Parent, at the end: reads the cards again and prints the words, then the figures line
    // (only the figures when `quiet`).
    void print(std::FILE* out, const RunFigures& figures, bool quiet);

    // The sounds of the run, told after the alarms.
    void set_sound(const SoundRecording* sound) { sound_ = sound; }

    const RunWatch& watch() const { return *watch_; }
    std::uint64_t records_stored() const;
    std::uint64_t records_dropped() const { return dropped_; }
    // The earlier release: records written to the card's hour files, and those no hour file took
    // (no FAT volume in use, the card pulled, full or failing), from the firmware's counters.
    std::uint64_t records_written() const { return taken_ - not_written_; }
    std::uint64_t records_not_written() const { return not_written_; }

  private:
    struct Card {
        std::string image;
        SdStoreSpan before;
        SdStoreSpan after;
    };
    std::string card_words() const;
    std::string alarm_words() const;
    std::string usb_words() const;

    RunWatch* watch_ = nullptr;
    const SoundRecording* sound_ = nullptr;
    std::vector<Card> cards_;
    std::uint64_t dropped_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t not_written_ = 0;
    std::uint64_t usb_jobs_[kUsbJobKindCount] = {};
};

// "1h02m03s", "4m05s", "12.5s"
std::string run_time_words(Nanos t);

} // namespace sim
