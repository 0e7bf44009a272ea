/*
 * Turns log-store records into lines a person reads. kind_of sorts a record by its type and, for
 * log records, by the decoded S_LogRecord's Start marker and power bits. record_line and
 * records_overview both build on kind_of, and event_words names the event bits. A record is
 * decoded only when its payload is exactly one S_LogRecord; otherwise it counts as "other" and its
 * line carries no temperatures.
 */
#include "tools/sdcard/record_text.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "chamber/AppLogRecord.h"
#include "sdcard/SdCardCommissioning.h"

namespace tlq::sdcard {
namespace {

// Record timestamps count seconds from the 2017 epoch, and adding this offset turns them into Unix
// time for gmtime_r.
constexpr std::int64_t kUnixAt2017 = 1483228800;

std::string time_text(std::uint64_t seconds2017) {
    const std::time_t t = static_cast<std::time_t>(static_cast<std::int64_t>(seconds2017) + kUnixAt2017);
    std::tm tm{};
    // gmtime_r breaks the time down as UTC, so the text never depends on the local time zone.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

bool log_record(const sim::SdStoredRecord& r, S_LogRecord& out) {
    // Only a payload of exactly the record's size is decoded; shorter or longer payloads are
    // refused rather than read in part.
    if (r.payload.size() != sizeof(S_LogRecord)) {
        return false;
    }
    // Copying into the struct avoids reading the byte buffer through a misaligned pointer.
    std::memcpy(&out, r.payload.data(), sizeof(out));
    return true;
}

const char* kind_of(const sim::SdStoredRecord& r) {
    S_LogRecord l;
    // Commissioning is tested by type first, so such a record is never decoded as a log record,
    // whatever its payload size.
    if (r.type == JRW_COMMISSIONING_RECORD_TYPE) {
        return "commissioning";
    }
    if (!log_record(r, l)) {
        return "other";
    }
    if (l.Start == STRT) {
        return "minute";
    }
    if (l.Start == EVNT) {
        // Power off is tested before power on, so a record carrying both bits is named power off.
        return (l.EventFlags & LOG_SYSTEM_POWER_OFF) != 0         ? "power off"
               : (l.EventFlags & LOG_SYSTEM_POWER_TURNED_ON) != 0 ? "power on"
                                                                  : "event";
    }
    return "other";
}

} // namespace

std::string event_words(std::uint32_t flags) {
    static const struct {
        std::uint32_t bit;
        const char* words;
    } kBits[] = {
        {LOG_SYSTEM_EVENT_DOOR_OPEN, "door open"},
        {LOG_SYSTEM_WARNING_DOOR_OPEN, "door warning"},
        {LOG_SYSTEM_ERROR_DOOR_OPEN, "door alarm"},
        {LOG_SYSTEM_WARNING_UNDER_TEMP, "under temperature warning"},
        {LOG_SYSTEM_ERROR_UNDER_TEMP, "under temperature alarm"},
        {LOG_SYSTEM_WARNING_OVER_TEMP, "over temperature warning"},
        {LOG_SYSTEM_ERROR_OVER_TEMP, "over temperature alarm"},
        {LOG_SYSTEM_ERROR_TEMP_SENSOR, "temperature sensor fault"},
        {LOG_SYSTEM_ERROR_DOOR_SENSOR, "door sensor fault"},
        {LOG_SYSTEM_WARNING_CALIBRATION, "calibration"},
        {LOG_SYSTEM_POWER_OFF, "power off"},
        {LOG_SYSTEM_POWER_TURNED_ON, "power on"},
    };
    std::string words;
    std::uint32_t rest = flags;
    // Table order sets the word order, and each matched bit is cleared from rest so that only bits
    // the table does not name remain.
    for (const auto& b : kBits) {
        if ((flags & b.bit) != 0) {
            words += (words.empty() ? "" : ", ") + std::string(b.words);
            rest &= ~b.bit;
        }
    }
    // Leftover bits are shown together as one hex word after the named ones, so no flag is dropped
    // from the text.
    if (rest != 0) {
        char text[24];
        std::snprintf(text, sizeof(text), "0x%08X", rest);
        words += (words.empty() ? "" : ", ") + std::string(text);
    }
    return words;
}

std::string record_line(const sim::SdStoredRecord& r) {
    char text[160];
    std::snprintf(text, sizeof(text), "#%-8llu %s  %-13s", static_cast<unsigned long long>(r.sequence),
                  time_text(r.timestamp).c_str(), kind_of(r));
    std::string line = text;
    S_LogRecord l;
    if (r.type != JRW_COMMISSIONING_RECORD_TYPE && log_record(r, l)) {
        std::snprintf(text, sizeof(text), " %6.2f degC  set %6.2f degC", l.ActualTemp, l.TargetTemp);
        line += text;
        // The power bits are masked out here because the kind column already names them.
        const std::string events =
            event_words(l.EventFlags & ~(LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON));
        if (!events.empty()) {
            line += "  " + events;
        } else if (l.Start == EVNT &&
                   (l.EventFlags & (LOG_SYSTEM_POWER_OFF | LOG_SYSTEM_POWER_TURNED_ON)) == 0) {
            // An event record with no bits set at all is shown as all cleared, while one holding
            // only power bits gets no suffix.
            line += "  all cleared";
        }
    }
    return line;
}

std::string records_overview(const std::vector<sim::SdStoredRecord>& records) {
    if (records.empty()) {
        return "records      none\n";
    }
    // Counts appear in this fixed order and kinds with none are left out; each kind takes a full
    // pass over the records, calling kind_of on every one.
    const char* const kinds[] = {"minute", "event", "power on", "power off", "commissioning", "other"};
    std::string counts;
    for (const char* kind : kinds) {
        std::size_t n = 0;
        for (const sim::SdStoredRecord& r : records) {
            n += std::strcmp(kind_of(r), kind) == 0 ? 1 : 0;
        }
        if (n != 0) {
            counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
        }
    }
    std::string text = "records      " + std::to_string(records.size()) + ": " + counts + "\n";
    // The span of the unit's own records (the commissioning record carries the factory's time).
    const sim::SdStoredRecord* first = nullptr;
    const sim::SdStoredRecord* last = nullptr;
    for (const sim::SdStoredRecord& r : records) {
        if (r.type != JRW_COMMISSIONING_RECORD_TYPE) {
            // first keeps the first non-commissioning record and last the final one in vector
            // order, not the smallest and largest timestamps.
            first = first == nullptr ? &r : first;
            last = &r;
        }
    }
    if (first != nullptr) {
        text += "  from " + time_text(first->timestamp) + " to " + time_text(last->timestamp) + " (UTC)\n";
    }
    return text;
}

} // namespace tlq::sdcard
