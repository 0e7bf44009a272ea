// The USB host stack's start, class and controller registration on the host.
#include <cstring>

#include "platform/usb/host/ux_host.h"
#include "ux_api.h"

namespace {

constexpr unsigned kMaxClasses = 4;
constexpr unsigned kMaxHcds = 2;

struct Stack {
    bool system_ready = false;
    UX_HOST_CHANGE_FUNCTION change = nullptr;
    UX_HOST_CLASS classes[kMaxClasses] = {};
    unsigned class_count = 0;
    UX_HCD hcds[kMaxHcds] = {};
    unsigned hcd_count = 0;
    UX_HOST_CLASS_STORAGE_MEDIA storage_media[UX_HOST_CLASS_STORAGE_MAX_MEDIA] = {};
};

Stack g_stack;

} // namespace

namespace tlq::host {
UX_HOST_CHANGE_FUNCTION ux_host_change_function() {
    return g_stack.change;
}
unsigned ux_host_hcd_count() {
    return g_stack.hcd_count;
}
UINT ux_host_notify(ULONG event, UX_HOST_CLASS* host_class, VOID* instance) {
    return g_stack.change != nullptr ? g_stack.change(event, host_class, instance) : UX_ERROR;
}
void ux_host_reset() {
    g_stack = Stack{};
}
} // namespace tlq::host

extern "C" {

UINT ux_system_initialize(VOID* regular_memory, ULONG regular_size, VOID* cache_memory, ULONG cache_size) {
    (void)cache_memory;
    (void)cache_size;
    if (regular_memory == nullptr || regular_size == 0) {
        return UX_MEMORY_INSUFFICIENT;
    }
    g_stack.system_ready = true;
    return UX_SUCCESS;
}

UINT ux_host_stack_initialize(UX_HOST_CHANGE_FUNCTION change_function) {
    if (!g_stack.system_ready) {
        return UX_ERROR;
    }
    g_stack.change = change_function;
    return UX_SUCCESS;
}

UINT ux_host_stack_class_register(const CHAR* class_name, UINT (*entry)(UX_HOST_CLASS_COMMAND* command)) {
    if (class_name == nullptr || std::strlen(class_name) > UX_MAX_CLASS_NAME_LENGTH) {
        return UX_ERROR;
    }
    UX_HOST_CLASS* existing = nullptr;
    if (ux_host_stack_class_get(class_name, &existing) == UX_SUCCESS) {
        return UX_HOST_CLASS_ALREADY_INSTALLED;
    }
    if (g_stack.class_count == kMaxClasses) {
        return UX_MEMORY_INSUFFICIENT;
    }
    UX_HOST_CLASS& c = g_stack.classes[g_stack.class_count++];
    std::strcpy(c.ux_host_class_name, class_name);
    c.ux_host_class_entry_function = entry;
    if (entry == ux_host_class_storage_entry) {
        c.ux_host_class_media = g_stack.storage_media;
    }
    return UX_SUCCESS;
}

UINT ux_host_stack_class_get(const CHAR* class_name, UX_HOST_CLASS** host_class) {
    if (class_name == nullptr || host_class == nullptr) {
        return UX_ERROR;
    }
    for (unsigned i = 0; i < g_stack.class_count; ++i) {
        if (std::strcmp(g_stack.classes[i].ux_host_class_name, class_name) == 0) {
            *host_class = &g_stack.classes[i];
            return UX_SUCCESS;
        }
    }
    return UX_NO_CLASS_MATCH;
}

UINT ux_host_stack_hcd_register(const CHAR* hcd_name, UINT (*init)(UX_HCD* hcd), ULONG hcd_param1,
                                ULONG hcd_param2) {
    if (hcd_name == nullptr || init == nullptr || !g_stack.system_ready || g_stack.hcd_count == kMaxHcds) {
        return UX_ERROR;
    }
    UX_HCD& hcd = g_stack.hcds[g_stack.hcd_count];
    hcd.ux_hcd_name = hcd_name;
    hcd.ux_hcd_io = hcd_param1;
    hcd.ux_hcd_irq = hcd_param2;
    const UINT status = init(&hcd);
    if (status == UX_SUCCESS) {
        ++g_stack.hcd_count;
    }
    return status;
}

UINT ux_host_class_storage_entry(UX_HOST_CLASS_COMMAND* command) {
    return command != nullptr ? UX_SUCCESS : UX_ERROR;
}

UINT ux_hcd_synergy_initialize(UX_HCD* hcd) {
    return hcd != nullptr ? UX_SUCCESS : UX_ERROR;
}

} // extern "C"
