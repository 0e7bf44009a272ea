// Golden pictures: the hash of a frame the panel shows, kept in golden_hashes.txt beside this
// file. A picture changes only on purpose: run the test binary with TLQ_GUI_GOLDEN_UPDATE=1 (not
// under ctest, whose parallel runs would race on the file) to write the new hashes and the PNGs,
// look at the PNGs, and commit both (docs/gui.md).
#pragma once

#include <cstdint>
#include <string>

namespace guitest {

// The source folder of the repository.
std::string source_dir();
bool updating_golden();
// Compares `hash` with the golden entry `name`; when updating, stores it and writes the panel's
// picture to `png_path` (relative paths are taken from the source folder).
void expect_golden(const std::string& name, std::uint64_t hash, const std::string& png_path);

} // namespace guitest
