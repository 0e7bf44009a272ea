// The records of a card's log store as lines a person reads: sequence, time, kind, temperatures
// and the events a record carries.
#pragma once

#include <string>
#include <vector>

#include "sim/media/sd_card_store.h"

namespace tlq::sdcard {

// "#62  2026-07-23 13:16:00  minute   37.02 degC  set 37.00 degC"
std::string record_line(const sim::SdStoredRecord& record);
// The event bits of a log record in words ("door open, door alarm"); "" for none.
std::string event_words(std::uint32_t flags);
// A few lines about the records: how many of each kind, from when to when.
std::string records_overview(const std::vector<sim::SdStoredRecord>& records);

} // namespace tlq::sdcard
