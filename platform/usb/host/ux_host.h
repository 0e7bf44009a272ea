// Host-side view of the USB host stack layer, for tests: the change callback the firmware
// installed, and the registered controllers.
#pragma once

#include "ux_api.h"

namespace tlq::host {

UX_HOST_CHANGE_FUNCTION ux_host_change_function();
unsigned ux_host_hcd_count();
// Calls the installed change callback as the host stack does on a device event.
UINT ux_host_notify(ULONG event, UX_HOST_CLASS* host_class, VOID* instance);
void ux_host_reset();

} // namespace tlq::host
