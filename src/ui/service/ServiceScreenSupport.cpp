/*
 * Supplies the settings menu as the return widget and the text of a string resource, with an empty
 * string when the lookup fails.
 */
#include "ui/service/ServiceScreenSupport.h"

#include "ui/tables/TLQ_Gui_specifications.h"

GX_WIDGET* serviceSettingsReturn(void) {
    return gx_widget_of(&MenuSettingsScreen);
}

const GX_CHAR* serviceStringOf(GX_RESOURCE_ID id) {
    const GX_CHAR* text = nullptr;
    if (gx_system_string_get(id, &text) != GX_SUCCESS || text == nullptr) {
        return "";
    }
    return text;
}
