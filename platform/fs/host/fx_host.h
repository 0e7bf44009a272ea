// Host-side view of the file system layer, for tests.
#pragma once

namespace tlq::host {

// Number of file-system starts since the last reset of the layer.
unsigned fx_system_initialize_count();
// Name of the thread that started the file system last (empty outside a thread).
const char* fx_system_initialize_caller();
void fx_host_reset();

} // namespace tlq::host
