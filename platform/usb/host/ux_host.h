// Host-side view of the USB host stack layer, for tests: the change callback the firmware
// installed, the registered controllers, and a reset of the whole layer between tests.
#pragma once

#include "ux_api.h"

namespace tlq::host {

UX_HOST_CHANGE_FUNCTION ux_host_change_function();
unsigned ux_host_hcd_count();
// Calls the installed change callback as the host stack does on a device event.
UINT ux_host_notify(ULONG event, UX_HOST_CLASS* host_class, VOID* instance);
// Forgets every class, controller, device and instance (the kernel is reset separately).
void ux_host_reset();

// The storage class's one instance and media slot (whether in use or not).
UX_HOST_CLASS_STORAGE* ux_host_storage_instance();
UX_HOST_CLASS_STORAGE_MEDIA* ux_host_storage_media_slot();

} // namespace tlq::host

// Pieces of the stack that its own files share.
namespace tlq::usb {

void enumeration_thread_entry(ULONG);
// One pass of the stack thread's loop after its wait: the port changes the controllers signalled,
// then the mounting of media; true while a drive still waits to be mounted (the thread then
// polls).
bool enumeration_pass();
// The storage class's part of the stack thread: mounts media of drives that became ready.
// Returns true while a drive still waits to be mounted (the thread then polls).
bool storage_media_poll();
void storage_reset();
// A device left: its pending transfers end with UX_TRANSFER_NO_ANSWER and their waiters wake.
void device_transfers_end(UX_DEVICE* device);
// Clears a device slot; the transfer semaphores stay valid objects.
void device_slot_clear(UX_DEVICE* device);
// The controller driver's own stop of a transfer on its pipe, after our abort record
// (ux_hcd_synergy_transfer_abort).
void hcd_synergy_pipe_stop(UX_HCD_SYNERGY* hcd_synergy, UX_HCD_SYNERGY_ED* ed, UX_TRANSFER* transfer);

} // namespace tlq::usb
