// A card holding 99 days of chamber history at one periodic record a minute plus events, made by
// the store's own append on the smallest card the store lays out, and read back by the store's
// own reader. 101 days are appended, so the store's visible window (its newest 142,560 records,
// 99 days of minutes) starts inside the history and the oldest segments have been reclaimed.
//
// The history: a set point of 37.0 (25.0 for one day), readings around it with a daily swing and
// hundredths of noise; the door opened every morning (some mornings long enough for the door
// warning and alarm); over-temperature warnings; power-off spans of two hours (one across
// midnight); minutes without a record; minutes without a valid reading (no temperature); one
// morning whose clock was set back by half an hour and corrected later; and one write that lane 1
// could not make, so that lane retired a segment in the middle of the history. Events share 5-second
// slots with periodic records, so every collision rule of the chart occurs.
//
// Making the card takes seconds, so the image is made once per build folder (under a file lock, so
// parallel test processes wait for one maker) and shared read-only; tests that write get a copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chamber/AppLogRecord.h"
#include "tests/support/sd_card_images.h"

namespace tlq::test::history {

// The newest record is a minute before this time (2026-07-23 12:00:00 UTC, system time): the
// time of the tests' load.
constexpr std::uint32_t kEnd = 301579200u;
constexpr std::uint32_t kDays = 101;
constexpr std::uint32_t kFirst = kEnd - kDays * 86400u;
// The record of this time could not be written to lane 1, which retired its segment there.
constexpr std::uint32_t kRetiredAt = kFirst + 92u * 86400u + 6u * 3600u;
constexpr std::uint32_t kRetiredLane = 1;
// The card's identity (serial number).
constexpr std::uint32_t kSerial = 0x99;

// The records in the order they were appended (without the commissioning record first).
const std::vector<S_LogRecord>& records();

// Path of the shared image (made on first use).
const std::string& card();
// A private copy of the image (and its identity file) in `dir`.
std::string copy_card(const std::string& dir);

// What the store of an image holds.
struct Content {
    std::uint64_t next_sequence = 0;
    std::uint64_t oldest_sequence = 0;
    std::uint64_t visible_first = 0;
    std::vector<StoredRecord> records; // every record the full iteration returns
};
Content read_card(const std::string& image);

// The log records among `stored` from sequence `first` on (periodic and event records whose
// payload is a log record), with their sequences.
struct Numbered {
    std::uint64_t sequence;
    S_LogRecord record;
};
std::vector<Numbered> log_records(const std::vector<StoredRecord>& stored, std::uint64_t first = 0);

} // namespace tlq::test::history
