// SD card image files: creating sparse images of a card's size, filling parts of them with
// pseudo-random bytes, and recognising what a sector holds. Used by the card tool and by tests.
#pragma once

#include <cstdint>
#include <string>

#include "sim/devices/sd_card.h"

namespace sim {

// Smallest card the log store lays out (860,182 sectors) and the largest image the tool makes
// without being forced (32 GiB).
constexpr std::uint64_t kSdMinStoreSectors = 860182;
constexpr std::uint64_t kSdMaxToolSectors = 32ull * 1024 * 1024 * 1024 / SdCard::kSectorSize;

// Creates (or replaces) `image` as a sparse file of `sectors` zero sectors and stores the card's
// properties beside it.
bool create_sd_image(const std::string& image, std::uint64_t sectors, const SdCardProperties& properties,
                     std::string& error);

// Fills `count` sectors from `first` with bytes from a generator seeded by `seed` (the same
// sector of the same seed always gets the same bytes).
bool fill_sd_image_random(const std::string& image, std::uint32_t seed, std::uint64_t first,
                          std::uint64_t count, std::string& error);

// Parses a card size: a number of bytes with an optional K, M, G or T (binary) or KB, MB, GB, TB
// (decimal) suffix, a number of sectors with an "s" suffix, or "min" for the smallest card the
// log store takes. The result is in sectors (bytes rounded down to whole sectors).
bool parse_sd_size(const std::string& text, std::uint64_t& sectors);

// A one-line description of what a 512-byte sector holds, by its signature.
std::string describe_sd_sector(const std::uint8_t* sector);

} // namespace sim
