// The texts the template screens compose at run time (beyond the string table's), each at its
// longest with the widget it is shown in, so that a test can measure every one against its widget
// with the display's fonts. Texts a caller hands in (titles, list entries, file names) are the
// caller's to list.
#pragma once

#include <stddef.h>

#include "gx_api.h"

typedef struct S_UiRunTimeText {
    const char* where;   // the screen and the text, for messages
    GX_WIDGET* widget;   // the widget that shows it (its font, size and kind decide the fit)
    GX_RESOURCE_ID font; // the font it is shown in
    const char* text;    // the text at its longest
} S_UiRunTimeText;

// The table and its length.
const S_UiRunTimeText* uiTemplateRunTimeTexts(size_t* count);
