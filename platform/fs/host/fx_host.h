// Host-side view of the file system layer, for tests.
#pragma once

#include "fx_api.h"

namespace tlq::host {

// The end of a media record's life, for host code that reuses a record's memory (records on a
// test's stack): the media is abandoned when it is open, and the lock it has kept since its first
// open is deleted, so that the memory can hold a new record. The firmware's records are static and
// live for good; clearing one instead (as if it were new) is a fault of the kernel.
void fx_media_record_end(FX_MEDIA* media);

// Number of file-system starts since the last reset of the layer.
unsigned fx_system_initialize_count();
// Name of the thread that started the file system last (empty outside a thread).
const char* fx_system_initialize_caller();
void fx_host_reset();

} // namespace tlq::host
