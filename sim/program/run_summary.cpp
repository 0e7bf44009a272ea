/*
 * Gathers what the unit did during a run and prints it at the end. start maps the RunWatch into
 * anonymous shared memory and reads each card's store span. second, run inside a boot, copies
 * firmware globals and alarm slots into that watch. boot_ended, in the parent, folds each boot's
 * counters into run totals and closes alarms a restart cut off. print reads the cards again and
 * turns the watch and totals into lines of text and a final figures line, so the order is start,
 * then second and boot_ended per boot, then print.
 */
#include "sim/program/run_summary.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "core/AppRelease.h"
#include "core/AppVariables.h"
#include "core/KorvConfig.h"
#include "earlier/EarlierSdCard.h"
#include "sdcard/SdCardService.h"
#include "sdcard/SdCardStatus.h"
#include "sim/board/board.h"
#include "sim/program/sound_recording.h"
#include "supervision/AppAlarms.h"
#include "usb/UsbRequests.h"

namespace sim {
namespace {

// The name table and the watch's two open slots are sized on these counts, so a changed firmware
// count stops the build here instead of indexing past an array.
static_assert(kUsbJobKindCount == USB_JOB_KINDS, "one counter per USB job kind");
static_assert(ALARM_NUM_OF_ALARM_TYPES == 2, "two alarm slots");

// Singular and plural names for each USB job kind, indexed by the same k as the job counters.
const char* const kUsbJobNames[kUsbJobKindCount][2] = {
    {"VBUS diagnostic", "VBUS diagnostics"},
    {"write-size diagnostic", "write-size diagnostics"},
    {"image backup", "image backups"},
    {"firmware update", "firmware updates"},
    {"sound clip loading", "sound clip loadings"},
    {"PID tuning file", "PID tuning files"},
    {"log export", "log exports"},
};

// The alarm slots as a whole: false while the System Monitor is changing them.
bool copy_alarms(S_Alarms out[ALARM_NUM_OF_ALARM_TYPES]) {
    // An odd sequence means the writer is mid-update, and an unchanged sequence after the copy
    // means no update began during it: 6 before and 6 after keeps the copy, 6 then 8 drops it.
    const std::uint32_t before = gAlarmsSequence;
    if ((before & 1u) != 0) {
        return false;
    }
    std::memcpy(out, gAlarms, sizeof(gAlarms));
    return gAlarmsSequence == before;
}

// "--- Door Open ---" -> "Door Open"
std::string alarm_name(const char* message) {
    // Reads at most ALARM_DISPLAY_MSG_BYTES, so an unterminated message stays bounded; dashes and
    // spaces are trimmed from both ends, and a message made only of them becomes "alarm".
    std::string m(message, strnlen(message, ALARM_DISPLAY_MSG_BYTES));
    const std::size_t first = m.find_first_not_of("- ");
    const std::size_t last = m.find_last_not_of("- ");
    return first == std::string::npos ? std::string("alarm") : m.substr(first, last - first + 1);
}

// plural(1, "boot", "boots") gives "1 boot"; 0 and 2 take the plural.
std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// Under a minute a fraction is kept to one decimal ("12.5s"); from a minute on, whole seconds are
// shown and the fraction is dropped, so 62.5s gives "1m02s" and 3723s gives "1h02m03s".
std::string run_time_words(Nanos t) {
    const std::uint64_t s = static_cast<std::uint64_t>(t / kSecond);
    char text[48];
    if (t % kSecond != 0 && s < 60) {
        std::snprintf(text, sizeof(text), "%.1fs", static_cast<double>(t) / 1e9);
    } else if (s < 60) {
        std::snprintf(text, sizeof(text), "%llus", static_cast<unsigned long long>(s));
    } else if (s < 3600) {
        std::snprintf(text, sizeof(text), "%llum%02llus", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    } else {
        std::snprintf(text, sizeof(text), "%lluh%02llum%02llus", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    }
    return text;
}

bool RunSummary::start(const std::vector<std::string>& card_images) {
    // Anonymous MAP_SHARED memory is shared with child processes forked after it is made, so what
    // a boot writes in second() is still there for the parent after the boot ends; this must run
    // before the first boot.
    void* shared = mmap(nullptr, sizeof(RunWatch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        return false;
    }
    // Placement new puts the watch's default values, including open slots at -1, into the mapping.
    watch_ = new (shared) RunWatch;
    // Each image is listed once however often the run names it; its span before the run is the
    // baseline records_stored subtracts from.
    for (const std::string& image : card_images) {
        bool known = false;
        for (const Card& c : cards_) {
            known = known || c.image == image;
        }
        if (!known) {
            Card c;
            c.image = image;
            if constexpr (!kAppEarlierRelease) { // the earlier release logs to FAT hour files
                read_sd_store_span(image, c.before);
            }
            cards_.push_back(c);
        }
    }
    return true;
}

// Overwrites the view each second, so the summary shows the last second watched; the per-boot
// counters are copied as the firmware holds them, not added.
void RunSummary::second(Nanos run_time) {
    RunWatch& w = *watch_;
    w.seen = true;
    w.chamber_c = gCurrentMainTemp;
    w.chamber_valid = gIsMainTempValid == 1u;
    w.set_point_c = gRamConfig.MainTemp_SetPoint;
    w.card_present = board().sd_card().present();
    // snprintf cuts an overlong image path to fit card_image and always terminates it.
    std::snprintf(w.card_image, sizeof(w.card_image), "%s", board().sd_card().image().c_str());
    w.card_state = gSdCardState;
    w.card_available = gIsSdCardAvailable;
    w.boot_dropped = gSdLogRecordsDropped;
    if constexpr (kAppEarlierRelease) { // what its SD Card Thread took, and what no hour file took
        w.boot_taken = gSdLogRecordsCompleted;
        w.boot_not_written = gEarlierLogRecordsNotWritten;
    } else { // no store media status and no job counts in the earlier release
        w.media_state = gJrwMediaStatus.State;
        for (int k = 0; k < kUsbJobKindCount; ++k) {
            w.boot_usb_jobs[k] = gUsbJobsBegun[k];
        }
    }
    S_Alarms alarms[ALARM_NUM_OF_ALARM_TYPES];
    // The other fields are already written; only the alarm edges wait for a second in which the
    // slots copy whole.
    if (!copy_alarms(alarms)) {
        return; // the next second sees them
    }
    for (int slot = 0; slot < ALARM_NUM_OF_ALARM_TYPES; ++slot) {
        const bool raised = alarms[slot].AlarmState == ALARM_IN_ALARM;
        // A slot turning raised opens an episode stamped with this second; once kEpisodes are
        // stored no entry is kept and the slot is not held open, while episode_count still grows.
        if (raised && w.open[slot] < 0) {
            if (w.episode_count < RunWatch::kEpisodes) {
                AlarmEpisode& e = w.episodes[w.episode_count];
                e.type = static_cast<std::uint8_t>(slot);
                std::memcpy(e.message, alarms[slot].DisplayMsg, sizeof(e.message));
                e.message[sizeof(e.message) - 1] = '\0';
                e.raised = run_time;
                w.open[slot] = static_cast<std::int32_t>(w.episode_count);
            }
            ++w.episode_count;
        } else if (!raised && w.open[slot] >= 0) {
            w.episodes[w.open[slot]].ended = run_time;
            w.open[slot] = -1;
        }
    }
}

void RunSummary::boot_ended(Nanos run_time, bool run_goes_on) {
    RunWatch& w = *watch_;
    // The boot counters hold that boot's totals, so adding them once and then zeroing them builds
    // run totals without counting a boot twice.
    dropped_ += w.boot_dropped;
    taken_ += w.boot_taken;
    // Not-written is capped at taken so records_written (taken minus not-written) cannot wrap:
    // taken 10 and not-written 12 add 10 to each.
    not_written_ += w.boot_not_written < w.boot_taken ? w.boot_not_written : w.boot_taken;
    for (int k = 0; k < kUsbJobKindCount; ++k) {
        usb_jobs_[k] += w.boot_usb_jobs[k];
    }
    w.boot_dropped = 0;
    w.boot_taken = 0;
    w.boot_not_written = 0;
    std::memset(w.boot_usb_jobs, 0, sizeof(w.boot_usb_jobs));
    // When the run ends here, raised episodes keep ended at kNever and read as still raised at the
    // end.
    if (!run_goes_on) {
        return;
    }
    // When another boot follows, each open episode ends at this time, is marked as ended by the
    // restart, and frees its slot for the next boot.
    for (std::int32_t& open : w.open) {
        if (open >= 0) {
            w.episodes[open].ended = run_time;
            w.episodes[open].ended_by_restart = true;
            open = -1;
        }
    }
}

std::uint64_t RunSummary::records_stored() const {
    std::uint64_t stored = 0;
    for (const Card& c : cards_) {
        // A card unreadable before the run counts from sequence 1; next_sequence 101 before and
        // 151 after means 50 stored. A card unreadable afterwards, or not advanced, adds nothing.
        const std::uint64_t before = c.before.status == JRW_STATUS_OK ? c.before.next_sequence : 1;
        if (c.after.status == JRW_STATUS_OK && c.after.next_sequence > before) {
            stored += c.after.next_sequence - before;
        }
    }
    return stored;
}

std::string RunSummary::card_words() const {
    const RunWatch& w = *watch_;
    if (!w.card_present) {
        return "no card in the slot";
    }
    // The image name is added in parentheses only when the slot's image is known.
    const std::string image = w.card_image[0] != '\0' ? std::string(" (") + w.card_image + ")" : "";
    if constexpr (kAppEarlierRelease) { // a FAT card of hour files, formatted by the unit's erase
        return std::string(w.card_available == 1u
                               ? "a FAT card: logging to its hour files"
                               : "no FAT volume in use: nothing logged (the erase formats it)") +
               image;
    }
    std::string state;
    switch (w.media_state) {
    // A ready store reads as logging only while the card state is SD_CARD_STATE_RAW_JRW.
    case JRW_MEDIA_STATE_JRW_READY:
        state = w.card_state == SD_CARD_STATE_RAW_JRW ? "logging" : "log store ready";
        break;
    case JRW_MEDIA_STATE_FAT32_NEEDS_INITIALIZATION:
        state = "a FAT card: not commissioned, nothing logged";
        break;
    case JRW_MEDIA_STATE_JRW1_NEEDS_INITIALIZATION:
        state = "an older record log: needs commissioning, nothing logged";
        break;
    case JRW_MEDIA_STATE_JRW2_PROTOTYPE_NEEDS_INITIALIZATION:
        state = "not commissioned: needs commissioning, nothing logged";
        break;
    case JRW_MEDIA_STATE_INITIALIZE_PENDING:
    case JRW_MEDIA_STATE_INITIALIZING:
        state = "being commissioned";
        break;
    case JRW_MEDIA_STATE_UNSUPPORTED:
        state = "not usable (size or kind not supported)";
        break;
    case JRW_MEDIA_STATE_CORRUPT_OR_UNKNOWN:
        state = "unknown contents: needs commissioning, nothing logged";
        break;
    case JRW_MEDIA_STATE_IO_ERROR:
        state = "failing (I/O errors)";
        break;
    // Any other media state, listed or not, reads as still being checked.
    default:
        state = "being checked";
        break;
    }
    return state + image;
}

std::string RunSummary::alarm_words() const {
    const RunWatch& w = *watch_;
    if (w.episode_count == 0) {
        return "none raised";
    }
    std::string words;
    // Only the first kEpisodes were stored; the rest are counted in the "and N more" tail.
    const std::uint32_t kept = w.episode_count < RunWatch::kEpisodes ? w.episode_count : RunWatch::kEpisodes;
    for (std::uint32_t i = 0; i < kept; ++i) {
        const AlarmEpisode& e = w.episodes[i];
        words +=
            (words.empty() ? "" : "; ") + alarm_name(e.message) + " raised at " + run_time_words(e.raised);
        // An episode still at kNever was raised when the last boot ended.
        if (e.ended == kNever) {
            words += ", still raised at the end";
        } else {
            words +=
                (e.ended_by_restart ? ", ended by a restart at " : ", ended at ") + run_time_words(e.ended);
        }
    }
    if (kept < w.episode_count) {
        words += "; and " + std::to_string(w.episode_count - kept) + " more";
    }
    return words;
}

std::string RunSummary::usb_words() const {
    std::string words;
    for (int k = 0; k < kUsbJobKindCount; ++k) {
        // Kinds with no jobs are left out; with none at all the line says no jobs were run.
        if (usb_jobs_[k] != 0) {
            words +=
                (words.empty() ? "" : ", ") + plural(usb_jobs_[k], kUsbJobNames[k][0], kUsbJobNames[k][1]);
        }
    }
    return words.empty() ? "no jobs run" : words;
}

void RunSummary::print(std::FILE* out, const RunFigures& figures, bool quiet) {
    // Reads each store again now that the boots are over, giving the after span that
    // records_stored and the records line use.
    for (Card& c : cards_) {
        if constexpr (!kAppEarlierRelease) {
            read_sd_store_span(c.image, c.after);
        }
    }
    // Virtual seconds per wall second: 120 s of unit time in 2 s gives "60x"; zero wall time gives
    // 0 instead of dividing by zero.
    const double speed =
        figures.wall_seconds > 0 ? static_cast<double>(figures.virtual_time) / 1e9 / figures.wall_seconds : 0;
    // The readable lines need at least one watched second; a run that never reached one prints
    // only the figures line.
    if (!quiet && watch_->seen) {
        const RunWatch& w = *watch_;
        std::fprintf(out, "The unit ran %s (%s) in %.1f s:\n", run_time_words(figures.virtual_time).c_str(),
                     plural(figures.boots, "boot", "boots").c_str(), figures.wall_seconds);
        if (w.chamber_valid) {
            std::fprintf(out, "  chamber   %.1f \u00B0C, set point %.1f \u00B0C\n", w.chamber_c,
                         w.set_point_c);
        } else {
            std::fprintf(out, "  chamber   no valid temperature (sensor fault), set point %.1f \u00B0C\n",
                         w.set_point_c);
        }
        std::fprintf(out, "  SD card   %s\n", card_words().c_str());
        std::string on_card;
        // Lists what each readable card holds after the run, by image.
        for (const Card& c : cards_) {
            if (c.after.status == JRW_STATUS_OK) {
                on_card += (on_card.empty() ? "" : ", ") + std::to_string(c.after.held()) + " on " + c.image;
            }
        }
        if constexpr (kAppEarlierRelease) {
            const std::string not_written = not_written_ == 0
                                                ? ""
                                                : ", " + std::to_string(not_written_) +
                                                      " not written (card missing, pulled, full or not FAT)";
            std::fprintf(out, "  records   %llu written to the card's hour files%s, %s dropped\n",
                         static_cast<unsigned long long>(records_written()), not_written.c_str(),
                         dropped_ == 0 ? "none" : std::to_string(dropped_).c_str());
        } else {
            std::fprintf(out, "  records   %s stored this run%s, %s dropped\n",
                         plural(records_stored(), "record", "records").c_str(),
                         on_card.empty() ? "" : (" (" + on_card + ")").c_str(),
                         dropped_ == 0 ? "none" : std::to_string(dropped_).c_str());
        }
        std::fprintf(out, "  alarms    %s\n", alarm_words().c_str());
        if (sound_ != nullptr) {
            std::fprintf(out, "  sounds    %s\n", sound_->words().c_str());
        }
        std::fprintf(out, "  USB       %s\n", usb_words().c_str());
    }
    // The figures line is printed quiet or not, and flushed.
    std::fprintf(out, "tlq-sim: virtual=%.3fs wall=%.3fs speed=%.0fx boots=%u data=%s\n",
                 static_cast<double>(figures.virtual_time) / 1e9, figures.wall_seconds, speed, figures.boots,
                 figures.data_dir.c_str());
    std::fflush(out);
}

} // namespace sim
