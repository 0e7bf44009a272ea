/*
 * Builds a fixed 101-day chamber history, one periodic record a minute plus events, and writes it
 * onto a file-backed card image through the store's own format and append calls. make_records
 * generates the records, and records() keeps them. make_image replays them into a fresh image
 * through a block-device tap that fails one write of lane 1. make_cached wraps that build in a
 * file lock and renames, so card() yields one finished image per build folder. Tests take writable
 * copies with copy_card and read images back with read_card and log_records to compare against
 * records().
 */
#include "tests/sdcard/history_card.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "sdcard/SdCardCommissioning.h"
#include "sim/devices/sd_card_image.h"
#include "sim/media/block_device_tap.h"
#include "sim/media/file_block_device.h"
#include "store/JrwTripleCircular.h"
#include "store/JrwTripleCircularInternal.h"

// The card is kept in the build folder (never in a folder other users share, where parallel runs
// of other build folders would race on it and a planted link would be followed).
#ifndef TLQ_TEST_CACHE_DIR
#error "TLQ_TEST_CACHE_DIR (the build folder's test cache) must be defined for the history card"
#endif

namespace tlq::test::history {
namespace {

// Change with the history, so that a build folder never uses an image of an older one.
constexpr const char* kImageName = "history-99d-v3.img";
constexpr std::uint32_t kDay = 86400u;

// Mixes the bits of the time so each minute's noise depends only on its time stamp, and every
// build produces the same records.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

float no_temperature() {
    const std::uint32_t bits = LOG_RECORD_NO_TEMPERATURE_BITS;
    float value;
    // memcpy copies the bit pattern into the float without a numeric conversion.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Collects records in append order. event() changes the flags that later periodic records carry,
// so a state stays in force until the next event.
struct Maker {
    std::vector<S_LogRecord> out;
    std::uint32_t flags = 0; // the current event bits, copied into every record
    // The set point written into each record and the base of each reading; make_records sets it
    // before every minute.
    float target = 37.0f;

    // Reading = target + 0.3·sin(2π·time of day) + noise from −0.10 to +0.10 + offset. At 06:00
    // the swing is 0.3; a hash remainder of 3 gives noise −0.07, so a 37.0 target reads 37.23.
    float reading(std::uint32_t t, float offset) const {
        const float swing = 0.3f * static_cast<float>(std::sin(6.283185307179586 * (t % kDay) / kDay));
        const float noise = static_cast<float>(static_cast<int>(hash(t) % 21u) - 10) / 100.0f;
        return target + swing + noise + offset;
    }
    // A STRT record with the current flags; valid=false stores the no-temperature value in place
    // of a reading.
    void periodic(std::uint32_t t, float offset = 0.0f, bool valid = true) {
        S_LogRecord r;
        AppLogRecordFill(&r, STRT, t, target, valid ? reading(t, offset) : no_temperature(), flags, 0);
        out.push_back(r);
    }
    // The flags are set before the record is filled, so the event record itself carries its new
    // state.
    void event(std::uint32_t t, std::uint32_t new_flags, float offset = 0.0f) {
        flags = new_flags;
        S_LogRecord r;
        AppLogRecordFill(&r, EVNT, t, target, reading(t, offset), flags, 0);
        out.push_back(r);
    }
};

std::vector<S_LogRecord> make_records() {
    Maker m;
    // Room for one periodic record per minute plus the events.
    m.out.reserve(kDays * 1440u + 2000u);
    const std::uint32_t hour = 3600;
    const std::uint32_t minute = 60;
    bool powered = true;
    for (std::uint32_t t = kFirst; t < kEnd; t += minute) {
        // day counts from kFirst, which falls at 12:00 of the clock (kEnd is whole days plus
        // 43,200 seconds). So the day index changes at noon, while sod is the clock's time of day.
        const std::uint32_t day = (t - kFirst) / kDay;
        const std::uint32_t sod = t % kDay;
        m.target = (day == 90 && sod >= 8 * hour && sod < 20 * hour) ? 25.0f : 37.0f;
        // Power-off spans: two hours on every ninth day; one from 23:00 to 01:30 across midnight.
        const bool off_day = day % 9 == 4 && sod >= 14 * hour && sod < 16 * hour;
        const bool off_night = (day == 85 && sod >= 23 * hour) || (day == 86 && sod < 90 * minute);
        const bool off = off_day || off_night;
        // The first dark minute writes only the power-off event, 20 seconds earlier, which still
        // falls after the previous minute's record.
        if (off && powered) {
            m.event(t - 20, LOG_SYSTEM_POWER_OFF); // stamped with the last-alive time
            powered = false;
            continue;
        }
        if (off) {
            continue;
        }
        // The first minute back writes only the power-on event. The flags are then cleared, so
        // only that record carries the power-on state.
        if (!powered) {
            m.event(t + 3, LOG_SYSTEM_POWER_TURNED_ON);
            m.flags = 0;
            powered = true;
            continue;
        }
        // The clock set back by half an hour at 10:30 of day 80 and corrected at 12:00.
        const bool set_back = day == 80 && sod >= 10 * hour + 30 * minute && sod < 12 * hour;
        // Periodic records in this window are stamped 30 minutes early, repeating stamps already
        // logged from 10:00 to 11:29; events keep the true time.
        const std::uint32_t stamp = set_back ? t - 30 * minute : t;
        // Minutes without a record (a full queue): two in a row on every sixth day.
        if (day % 6 == 1 && (sod == 11 * hour + 11 * minute || sod == 11 * hour + 12 * minute)) {
            continue;
        }
        // At 09:00 the periodic record is written before that minute's door event, so it still
        // carries the earlier flags and no door offset.
        const bool door_open = sod >= 9 * hour && sod < 9 * hour + 7 * minute && (m.flags & 0x70000u) != 0;
        // On these days the records of 03:17, 03:18 and 03:19 hold no valid reading.
        const bool sensor_fault =
            day % 7 == 2 && sod >= 3 * hour + 17 * minute && sod < 3 * hour + 20 * minute;
        m.periodic(stamp,
                   door_open                                       ? -2.5f
                   : (m.flags & LOG_SYSTEM_WARNING_OVER_TEMP) != 0 ? 1.9f
                                                                   : 0.0f,
                   !sensor_fault);
        // The door every morning, 2 seconds after the whole minute (the periodic record's slot).
        if (sod == 9 * hour) {
            m.event(t + 2, LOG_SYSTEM_EVENT_DOOR_OPEN, -0.5f);
        }
        const bool long_door = day % 5 == 3;
        if (long_door && sod == 9 * hour + 2 * minute) {
            m.event(t + 2, LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN, -2.0f);
        }
        if (long_door && sod == 9 * hour + 5 * minute) {
            m.event(t + 2,
                    LOG_SYSTEM_EVENT_DOOR_OPEN | LOG_SYSTEM_WARNING_DOOR_OPEN | LOG_SYSTEM_ERROR_DOOR_OPEN,
                    -3.0f);
        }
        // The closing event clears all flags: at 09:01:17 on ordinary mornings, and at 09:06:40
        // after a long door (17 + 23 seconds).
        if (sod == 9 * hour + (long_door ? 6 : 1) * minute) {
            m.event(t + 17 + (long_door ? 23 : 0), 0, -1.0f);
        }
        // Over-temperature warnings on every eleventh day.
        if (day % 11 == 6 && sod == 13 * hour + 30 * minute) {
            m.event(t + 4, LOG_SYSTEM_WARNING_OVER_TEMP, 1.9f);
        }
        // Clears the warning at 13:40:33, about ten minutes after it was raised.
        if (day % 11 == 6 && sod == 13 * hour + 40 * minute) {
            m.event(t + 33, 0, 0.4f);
        }
    }
    return m.out;
}

// Returns false when any store call fails; the caller then aborts, so a refused history never
// becomes a cached image.
bool make_image(const std::string& path) {
    std::string error;
    if (!sim::create_sd_image(path, sim::kSdMinStoreSectors, sd_card_properties(kSerial), error)) {
        std::fprintf(stderr, "history card: %s\n", error.c_str());
        return false;
    }
    sim::FileBlockDevice file(path, sim::kSdMinStoreSectors);
    // The tap sits between the store and the file, so the write of one chosen block can be failed.
    sim::BlockDeviceTap tap(file.device());
    const jrw_block_device device = tap.device();
    auto store = std::make_unique<jrw_tc_store>();
    std::uint64_t sequence = 0;
    jrw_tc_health health;
    // The commissioning record goes first, stamped 10 minutes before the history, so the log
    // records take the sequences after it.
    if (JrwTripleCircularFormat(&device, store.get()) != JRW_STATUS_OK ||
        JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK ||
        JrwTripleCircularAppend(store.get(), kFirst - 600, JRW_COMMISSIONING_RECORD_TYPE,
                                gJrwCommissioningPayload, JRW_COMMISSIONING_PAYLOAD_LENGTH, &sequence,
                                &health) != JRW_STATUS_OK) {
        return false;
    }
    for (const S_LogRecord& r : records()) {
        // One data block of lane 1 cannot be written: the lane retires its segment there.
        std::uint64_t refused = ~0ull;
        if (r.JrwTimeStamp == kRetiredAt) {
            const jrw_tc_lane& lane = store->lanes[kRetiredLane];
            // The block lane 1 would write next: segment start + 1 + 2 per record already in the
            // segment. With 5 records, that is start + 11.
            refused = tc_segment_block(store.get(), kRetiredLane, lane.active_segment) + 1u +
                      2u * lane.active_records;
        }
        // Reset for every record. refused stays ~0 except for the retired record, so no other
        // write fails.
        tap.write_fault = [refused](std::uint64_t block) {
            return block == refused ? JRW_STATUS_IO_ERROR : JRW_STATUS_OK;
        };
        // OK is required even for the refused write, where the lane retires its segment; any error
        // stops the build.
        if (JrwTripleCircularAppend(store.get(), r.JrwTimeStamp, r.Start,
                                    reinterpret_cast<const std::uint8_t*>(&r), sizeof(r), &sequence,
                                    &health) != JRW_STATUS_OK) {
            return false;
        }
    }
    return true;
}

std::string make_cached() {
    const std::filesystem::path dir(TLQ_TEST_CACHE_DIR);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / kImageName).string();
    const std::string lock_path = path + ".lock";
    // O_NOFOLLOW refuses a link in place of the lock file. flock(LOCK_EX) blocks until another
    // process building the image releases it.
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        std::fprintf(stderr, "history card: cannot lock %s\n", lock_path.c_str());
        std::abort();
    }
    // Checked under the lock, so a process that waited finds the finished image and skips the
    // build.
    if (!std::filesystem::exists(path)) {
        const std::string partial = path + ".partial";
        // Built under a .partial name, so an interrupted build leaves nothing at the final path.
        if (!make_image(partial)) {
            std::fprintf(stderr, "history card: the store refused the history\n");
            std::abort();
        }
        // The identity file is renamed first, so once the image exists, its .cid exists too.
        std::filesystem::rename(partial + ".cid", path + ".cid");
        std::filesystem::rename(partial, path);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return path;
}

} // namespace

const std::vector<S_LogRecord>& records() {
    // Made on the first call in a process; later calls return the same vector.
    static const std::vector<S_LogRecord> all = make_records();
    return all;
}

const std::string& card() {
    // make_cached runs once per process; the file lock coordinates separate processes.
    static const std::string path = make_cached();
    return path;
}

std::string copy_card(const std::string& dir) {
    const std::string copy = dir + "/history.img";
    // Both files are overwritten, so the same directory can be reused.
    std::filesystem::copy_file(card(), copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(card() + ".cid", copy + ".cid",
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

Content read_card(const std::string& image) {
    Content content;
    sim::FileBlockDevice file(image, sim::kSdMinStoreSectors);
    const jrw_block_device device = file.device();
    auto store = std::make_unique<jrw_tc_store>();
    // An image the store cannot open yields a Content of zeros and no records.
    if (JrwTripleCircularOpenQualification(&device, store.get()) != JRW_STATUS_OK) {
        return content;
    }
    content.next_sequence = store->next_sequence;
    content.oldest_sequence = store->oldest_sequence;
    content.visible_first = JrwTripleCircularVisibleFirstSequence(store.get());
    // On a failed read the records are cleared, so a partial list never comes back alongside the
    // sequences.
    if (read_store(image, content.records) != JRW_STATUS_OK) {
        content.records.clear();
    }
    return content;
}

std::vector<Numbered> log_records(const std::vector<StoredRecord>& stored, std::uint64_t first) {
    std::vector<Numbered> out;
    for (const StoredRecord& r : stored) {
        // Skips earlier sequences, other record types such as commissioning, and payloads of the
        // wrong size.
        if (r.sequence < first || (r.type != STRT && r.type != EVNT) ||
            r.payload.size() != sizeof(S_LogRecord)) {
            continue;
        }
        Numbered n{r.sequence, {}};
        // memcpy moves the bytes into an aligned record, whatever the alignment of the payload
        // buffer.
        std::memcpy(&n.record, r.payload.data(), sizeof(n.record));
        out.push_back(n);
    }
    return out;
}

} // namespace tlq::test::history
