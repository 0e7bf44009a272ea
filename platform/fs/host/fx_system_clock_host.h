// Test control of the file system's clock on the host.
#pragma once

namespace tlq::host {
// Makes every fx_system_date_set fail (as with a year the file system cannot store).
void fx_set_date_fails(bool fails);
} // namespace tlq::host
