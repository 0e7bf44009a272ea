// The display with its resources (theme and strings), its canvas and the root window, and the
// look-up of resources by id.
#include <string.h>

#include "gx_internal.h"

namespace gx {

namespace {

// Root window hooks that gx_window_root_create passes to widget_init, so the root handles events
// and drawing exactly as a plain window does.
UINT root_event_process(GX_WIDGET* widget, GX_EVENT* event) {
    return gx_window_event_process(reinterpret_cast<GX_WINDOW*>(widget), event);
}

VOID root_draw(GX_WIDGET* widget) {
    gx_window_draw(reinterpret_cast<GX_WINDOW*>(widget));
}

// Every resource lookup below goes through the current display's theme. Before any display exists,
// or before a theme is installed, this is null and the lookups return their fallback instead.
GX_CONST GX_THEME* theme() {
    return g_system.display != nullptr ? g_system.display->gx_display_theme : nullptr;
}

} // namespace

// Yields 0 when there is no theme or table, or when the id is past the table's end. Only the low
// 16 bits of an entry are kept: an entry of 0x0001F800 gives 0xF800.
uint16_t color(GX_RESOURCE_ID id) {
    GX_CONST GX_THEME* t = theme();
    if (t == nullptr || t->theme_color_table == nullptr || id >= t->theme_color_table_size) {
        return 0;
    }
    return (uint16_t)(t->theme_color_table[id] & 0xFFFFu);
}

GX_CONST GX_FONT* font(GX_RESOURCE_ID id) {
    GX_CONST GX_THEME* t = theme();
    if (t == nullptr || t->theme_font_table == nullptr || id >= t->theme_font_table_size) {
        return nullptr;
    }
    return t->theme_font_table[id];
}

// GX_PIXELMAP_NULL always yields nullptr, even if the table holds an entry at that index.
GX_CONST GX_PIXELMAP* pixelmap(GX_RESOURCE_ID id) {
    GX_CONST GX_THEME* t = theme();
    if (id == GX_PIXELMAP_NULL || t == nullptr || t->theme_pixelmap_table == nullptr ||
        id >= t->theme_pixelmap_table_size) {
        return nullptr;
    }
    return t->theme_pixelmap_table[id];
}

// Never returns null. A missing display or table, an out-of-range id, or an entry with a null
// pointer gives a zero length. The length pointer is written on every path, so it must not be
// null.
GX_CONST GX_CHAR* string(GX_RESOURCE_ID id, unsigned* length) {
    GX_DISPLAY* d = g_system.display;
    if (d == nullptr || d->gx_display_string_table == nullptr || id >= d->gx_display_string_table_size ||
        d->gx_display_string_table[id].gx_string_ptr == nullptr) {
        *length = 0;
        return "";
    }
    *length = d->gx_display_string_table[id].gx_string_length;
    return d->gx_display_string_table[id].gx_string_ptr;
}

} // namespace gx

using namespace gx;

extern "C" {

// The display struct is zeroed, so theme and string tables stay unset until installed. The name
// pointer is stored as given. The display becomes g_system.display before driver_setup runs, and
// stays registered and marked created even if the driver returns an error.
UINT gx_display_create(GX_DISPLAY* display, GX_CONST GX_CHAR* name, UINT (*driver_setup)(GX_DISPLAY*),
                       GX_VALUE width, GX_VALUE height) {
    if (display == nullptr) {
        return GX_PTR_ERROR;
    }
    if (width <= 0 || height <= 0) {
        return GX_INVALID_VALUE;
    }
    memset(display, 0, sizeof(*display));
    display->gx_display_name = name;
    display->gx_display_width = width;
    display->gx_display_height = height;
    display->gx_display_color_format = GX_COLOR_FORMAT_565RGB;
    // Later calls accept this display only while this mark is present.
    display->gx_display_created = kDisplayMark;
    g_system.display = display;
    if (driver_setup != nullptr) {
        const UINT status = driver_setup(display);
        if (status != GX_SUCCESS) {
            return status;
        }
    }
    return GX_SUCCESS;
}

// The whole root is marked dirty so it is redrawn with the new theme. Contexts resolve their
// colours from ids when pushed, so the next redraw picks the new values up.
UINT gx_display_theme_install(GX_DISPLAY* display, GX_CONST GX_THEME* theme) {
    if (display == nullptr || display->gx_display_created != kDisplayMark) {
        return GX_INVALID_DISPLAY;
    }
    display->gx_display_theme = theme;
    if (g_system.root != nullptr) {
        dirty_mark(g_system.root);
    }
    return GX_SUCCESS;
}

UINT gx_display_language_table_set(GX_DISPLAY* display, GX_CONST GX_STRING* string_table, ULONG size) {
    if (display == nullptr || display->gx_display_created != kDisplayMark) {
        return GX_INVALID_DISPLAY;
    }
    display->gx_display_string_table = string_table;
    // With a null table the size is forced to 0, so every id then fails the range check.
    display->gx_display_string_table_size = string_table != nullptr ? size : 0;
    if (g_system.root != nullptr) {
        dirty_mark(g_system.root);
    }
    return GX_SUCCESS;
}

// Unlike gx::string, a bad id is reported as an error rather than a zero length. On success the
// entry's pointer is passed back as stored, without its length.
UINT gx_display_string_get(GX_DISPLAY* display, GX_RESOURCE_ID string_id, GX_CONST GX_CHAR** text) {
    if (display == nullptr || display->gx_display_created != kDisplayMark) {
        return GX_INVALID_DISPLAY;
    }
    if (text == nullptr) {
        return GX_PTR_ERROR;
    }
    if (display->gx_display_string_table == nullptr || string_id >= display->gx_display_string_table_size) {
        *text = nullptr;
        return GX_INVALID_RESOURCE_ID;
    }
    *text = display->gx_display_string_table[string_id].gx_string_ptr;
    return GX_SUCCESS;
}

// Memory may be null. gx_canvas_memory_define then binds nothing and succeeds, and context_push
// refuses to draw on such a canvas until memory is defined.
UINT gx_canvas_create(GX_CANVAS* canvas, GX_CONST GX_CHAR* name, GX_DISPLAY* display, uint16_t* memory,
                      ULONG memory_size, GX_VALUE width, GX_VALUE height) {
    if (canvas == nullptr) {
        return GX_PTR_ERROR;
    }
    if (display == nullptr || display->gx_display_created != kDisplayMark) {
        return GX_INVALID_DISPLAY;
    }
    if (width <= 0 || height <= 0) {
        return GX_INVALID_VALUE;
    }
    memset(canvas, 0, sizeof(*canvas));
    canvas->gx_canvas_name = name;
    canvas->gx_canvas_display = display;
    canvas->gx_canvas_x_resolution = width;
    canvas->gx_canvas_y_resolution = height;
    canvas->gx_canvas_created = kCanvasMark;
    return gx_canvas_memory_define(canvas, memory, memory_size);
}

UINT gx_canvas_memory_define(GX_CANVAS* canvas, uint16_t* memory, ULONG memory_size) {
    if (canvas == nullptr || canvas->gx_canvas_created != kCanvasMark) {
        return GX_INVALID_CANVAS;
    }
    // Each RGB565 pixel takes 2 bytes, and memory_size counts bytes. For example, 320 x 240 needs
    // 153600.
    const ULONG needed = (ULONG)canvas->gx_canvas_x_resolution * (ULONG)canvas->gx_canvas_y_resolution * 2u;
    if (memory != nullptr && memory_size < needed) {
        return GX_INVALID_VALUE;
    }
    // Only a first binding, from none to some memory, marks the root dirty. Swapping one buffer
    // for another does not.
    const bool was_bound = canvas->gx_canvas_memory != nullptr;
    canvas->gx_canvas_memory = memory;
    canvas->gx_canvas_memory_size = memory != nullptr ? memory_size : 0;
    // A canvas that just got its memory is drawn whole.
    if (!was_bound && memory != nullptr && g_system.root != nullptr &&
        g_system.root->gx_window_root_canvas == canvas) {
        dirty_mark(g_system.root);
    }
    return GX_SUCCESS;
}

// Without a size, the root covers the whole canvas: a 320 x 240 canvas gives {0, 0, 319, 239}. The
// new root replaces any earlier one in g_system.
UINT gx_window_root_create(GX_WINDOW_ROOT* root, GX_CONST GX_CHAR* name, GX_CANVAS* canvas, ULONG style,
                           USHORT id, GX_CONST GX_RECTANGLE* size) {
    if (root == nullptr) {
        return GX_PTR_ERROR;
    }
    if (canvas == nullptr || canvas->gx_canvas_created != kCanvasMark) {
        return GX_INVALID_CANVAS;
    }
    GX_RECTANGLE whole = {0, 0, (GX_VALUE)(canvas->gx_canvas_x_resolution - 1),
                          (GX_VALUE)(canvas->gx_canvas_y_resolution - 1)};
    widget_init(root, GX_TYPE_ROOT_WINDOW, name, style, id, size != nullptr ? size : &whole,
                root_event_process, root_draw);
    // The root starts with its hidden status set, and all three fill colours use the canvas
    // colour.
    W(root)->gx_widget_status |= GX_STATUS_HIDDEN;
    W(root)->gx_widget_normal_fill_color = GX_COLOR_ID_CANVAS;
    W(root)->gx_widget_selected_fill_color = GX_COLOR_ID_CANVAS;
    W(root)->gx_widget_disabled_fill_color = GX_COLOR_ID_CANVAS;
    root->base.gx_window_wallpaper = GX_PIXELMAP_NULL;
    root->gx_window_root_canvas = canvas;
    g_system.root = root;
    // The current display follows the canvas's display, which is the one the resource lookups
    // read.
    g_system.display = canvas->gx_canvas_display;
    return GX_SUCCESS;
}

} // extern "C"
