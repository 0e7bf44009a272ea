// Screens built from constant widget tables (see gx_studio.h).
//
// Each widget is created unlinked, given the record's common settings (fill colours, focus
// status, its own event and draw functions), then linked under its parent, so that a widget
// built under a shown parent already answers with its own handler. Templates are built at the
// instance's rectangle: everything inside them moves by the distance between the template's
// rectangle and the instance's.
#include <string.h>

#include "gx_internal.h"
#include "gx_studio.h"

namespace gx {
namespace {

// Shift applied to the rectangles of the records being built (inside template instances).
struct Shift {
    // Horizontal offset summed over all enclosing template instances.
    int dx;
    // Vertical offset summed over all enclosing template instances.
    int dy;
};
// Shared by every build. It is reset to zero for each named build, and saved and restored around
// the children of each template instance.
Shift g_shift;

// Returns the record's rectangle moved by the current shift. Example: a record at 10,10..50,30
// under a shift of (100,40) is placed at 110,50..150,70.
GX_RECTANGLE placed(const GX_STUDIO_WIDGET* info) {
    GX_RECTANGLE r = info->size;
    r.gx_rectangle_left = (GX_VALUE)(r.gx_rectangle_left + g_shift.dx);
    r.gx_rectangle_right = (GX_VALUE)(r.gx_rectangle_right + g_shift.dx);
    r.gx_rectangle_top = (GX_VALUE)(r.gx_rectangle_top + g_shift.dy);
    r.gx_rectangle_bottom = (GX_VALUE)(r.gx_rectangle_bottom + g_shift.dy);
    return r;
}

// Each record gives the byte offset of its widget inside the control block. The pointer is taken
// as is, with no bounds check against the block.
template <typename T> T* at(GX_BYTE* control_block, const GX_STUDIO_WIDGET* info) {
    return reinterpret_cast<T*>(control_block + info->control_block_offset);
}

// The record's common settings, then the link under the parent.
GX_WIDGET* finish(GX_WIDGET* widget, const GX_STUDIO_WIDGET* info, GX_WIDGET* parent) {
    // The record's fill colours overwrite whatever the kind's create function set.
    W(widget)->gx_widget_normal_fill_color = info->normal_fill_color_id;
    W(widget)->gx_widget_selected_fill_color = info->selected_fill_color_id;
    W(widget)->gx_widget_disabled_fill_color = info->disabled_fill_color_id;
    // Only the accepts-focus bit is taken from the record's status, and it is ORed in, so a record
    // can add that bit but never clear it.
    W(widget)->gx_widget_status |= info->status & GX_STATUS_ACCEPTS_FOCUS;
    // A record's own draw function replaces the kind's and clears the GX_STATUS_OPAQUE_DRAW status
    // bit.
    if (info->draw_function != nullptr) {
        W(widget)->gx_widget_draw_function = info->draw_function;
        W(widget)->gx_widget_status &= ~GX_STATUS_OPAQUE_DRAW;
    }
    if (info->event_function != nullptr) {
        W(widget)->gx_widget_event_process_function = info->event_function;
    }
    // Attaching comes last, so the widget is linked with its own handlers already installed. If
    // attaching fails, the result is null and the widget stays created but unlinked.
    if (parent != nullptr && gx_widget_attach(parent, widget) != GX_SUCCESS) {
        return nullptr;
    }
    return widget;
}

// Casts the record's properties to the type the calling create function expects; each record's
// create function must match its properties type. A record without properties gives null.
template <typename P> const P* props(const GX_STUDIO_WIDGET* info) {
    return static_cast<const P*>(info->properties);
}

// Null properties leave the defaults from the create function.
void prompt_properties(GX_PROMPT* prompt, const GX_PROMPT_PROPERTIES* p) {
    if (p == nullptr) {
        return;
    }
    // The fields are written directly, with no redraw mark, because the widget has not been linked
    // yet.
    prompt->gx_prompt_text_id = p->string_id;
    prompt->gx_prompt_font_id = p->font_id;
    prompt->gx_prompt_normal_text_color = p->normal_text_color_id;
    prompt->gx_prompt_selected_text_color = p->selected_text_color_id;
    prompt->gx_prompt_disabled_text_color = p->disabled_text_color_id;
}

void text_button_properties(GX_TEXT_BUTTON* button, const GX_TEXT_BUTTON_PROPERTIES* p) {
    if (p == nullptr) {
        return;
    }
    button->gx_text_button_text_id = p->string_id;
    button->gx_text_button_font_id = p->font_id;
    button->gx_text_button_normal_text_color = p->normal_text_color_id;
    button->gx_text_button_selected_text_color = p->selected_text_color_id;
    button->gx_text_button_disabled_text_color = p->disabled_text_color_id;
}

} // namespace
} // namespace gx

using namespace gx;

extern "C" {

GX_WIDGET* gx_studio_widget_kind_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                        GX_WIDGET* parent) {
    // Every kind is created with a null parent; finish links it afterwards.
    GX_WIDGET* w = at<GX_WIDGET>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    if (gx_widget_create(w, info->widget_name, nullptr, info->style, info->widget_id, &size) != GX_SUCCESS) {
        return nullptr;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_window_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent) {
    GX_WINDOW* w = at<GX_WINDOW>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    if (gx_window_create(w, info->widget_name, nullptr, info->style, info->widget_id, &size) != GX_SUCCESS) {
        return nullptr;
    }
    // The wallpaper is set only when the record has properties.
    if (const auto* p = props<GX_WINDOW_PROPERTIES>(info)) {
        w->gx_window_wallpaper = p->wallpaper_id;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_prompt_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent) {
    GX_PROMPT* w = at<GX_PROMPT>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    // Created with text id 0; the real id then comes from the properties.
    if (gx_prompt_create(w, info->widget_name, nullptr, 0, info->style, info->widget_id, &size) !=
        GX_SUCCESS) {
        return nullptr;
    }
    prompt_properties(w, props<GX_PROMPT_PROPERTIES>(info));
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_pixelmap_prompt_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                            GX_WIDGET* parent) {
    GX_PIXELMAP_PROMPT* w = at<GX_PIXELMAP_PROMPT>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    // Created with no text and no fill. Without properties, the prompt stays imageless and draws
    // its plain background.
    if (gx_pixelmap_prompt_create(w, info->widget_name, nullptr, 0, GX_PIXELMAP_NULL, info->style,
                                  info->widget_id, &size) != GX_SUCCESS) {
        return nullptr;
    }
    if (const auto* p = props<GX_PIXELMAP_PROMPT_PROPERTIES>(info)) {
        // The text fields are repacked into a GX_PROMPT_PROPERTIES so the shared helper sets them.
        // The initializer order must follow that struct's field order.
        const GX_PROMPT_PROPERTIES text = {p->string_id, p->font_id, p->normal_text_color_id,
                                           p->selected_text_color_id, p->disabled_text_color_id};
        prompt_properties(&w->base, &text);
        w->gx_normal_left_pixelmap_id = p->left_map_id;
        w->gx_normal_fill_pixelmap_id = p->fill_map_id;
        w->gx_normal_right_pixelmap_id = p->right_map_id;
        // The selected ids are stored as given. If all three are null, prompt_images falls back to
        // the normal images.
        w->gx_selected_left_pixelmap_id = p->selected_left_map_id;
        w->gx_selected_fill_pixelmap_id = p->selected_fill_map_id;
        w->gx_selected_right_pixelmap_id = p->selected_right_map_id;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent) {
    GX_BUTTON* w = at<GX_BUTTON>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    if (gx_button_create(w, info->widget_name, nullptr, info->style, info->widget_id, &size) != GX_SUCCESS) {
        return nullptr;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_text_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                        GX_WIDGET* parent) {
    GX_TEXT_BUTTON* w = at<GX_TEXT_BUTTON>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    if (gx_text_button_create(w, info->widget_name, nullptr, 0, info->style, info->widget_id, &size) !=
        GX_SUCCESS) {
        return nullptr;
    }
    // Text button fields come from the properties, or keep their defaults when there are none.
    text_button_properties(w, props<GX_TEXT_BUTTON_PROPERTIES>(info));
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_multi_line_text_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                                   GX_WIDGET* parent) {
    GX_MULTI_LINE_TEXT_BUTTON* w = at<GX_MULTI_LINE_TEXT_BUTTON>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    if (gx_multi_line_text_button_create(w, info->widget_name, nullptr, 0, info->style, info->widget_id,
                                         &size) != GX_SUCCESS) {
        return nullptr;
    }
    // The multi-line button's text fields live in its base text button.
    text_button_properties(&w->base, props<GX_ML_TEXT_BUTTON_PROPERTIES>(info));
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_pixelmap_button_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                            GX_WIDGET* parent) {
    GX_PIXELMAP_BUTTON* w = at<GX_PIXELMAP_BUTTON>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    // The three pixelmap ids go straight to the create call, each 0 when the record has no
    // properties.
    const auto* p = props<GX_PIXELMAP_BUTTON_PROPERTIES>(info);
    if (gx_pixelmap_button_create(w, info->widget_name, nullptr, p != nullptr ? p->normal_pixelmap_id : 0,
                                  p != nullptr ? p->selected_pixelmap_id : 0,
                                  p != nullptr ? p->disabled_pixelmap_id : 0, info->style, info->widget_id,
                                  &size) != GX_SUCCESS) {
        return nullptr;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_multi_line_text_view_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                                 GX_WIDGET* parent) {
    GX_MULTI_LINE_TEXT_VIEW* w = at<GX_MULTI_LINE_TEXT_VIEW>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    if (gx_multi_line_text_view_create(w, info->widget_name, nullptr, 0, info->style, info->widget_id,
                                       &size) != GX_SUCCESS) {
        return nullptr;
    }
    // The text view fields, including whitespace and line spacing, are set only when properties
    // exist.
    if (const auto* p = props<GX_ML_TEXT_VIEW_PROPERTIES>(info)) {
        w->gx_multi_line_text_view_text_id = p->string_id;
        w->gx_multi_line_text_view_font_id = p->font_id;
        w->gx_multi_line_text_view_normal_text_color = p->normal_text_color_id;
        w->gx_multi_line_text_view_selected_text_color = p->selected_text_color_id;
        w->gx_multi_line_text_view_disabled_text_color = p->disabled_text_color_id;
        w->gx_multi_line_text_view_whitespace = p->whitespace;
        w->gx_multi_line_text_view_line_space = p->line_space;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_text_input_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                       GX_WIDGET* parent) {
    GX_SINGLE_LINE_TEXT_INPUT* w = at<GX_SINGLE_LINE_TEXT_INPUT>(control_block, info);
    const auto* p = props<GX_SINGLE_LINE_TEXT_INPUT_PROPERTIES>(info);
    // A text input cannot be built without properties, because its buffer comes from them; the
    // result is null and nothing is created.
    if (p == nullptr) {
        return nullptr;
    }
    const GX_RECTANGLE size = placed(info);
    // The input is created on the buffer and size named by the properties.
    if (gx_single_line_text_input_create(w, info->widget_name, nullptr, p->buffer, p->buffer_size,
                                         info->style, info->widget_id, &size) != GX_SUCCESS) {
        return nullptr;
    }
    w->base.gx_prompt_font_id = p->font_id;
    w->base.gx_prompt_normal_text_color = p->normal_text_color_id;
    w->base.gx_prompt_selected_text_color = p->selected_text_color_id;
    w->base.gx_prompt_disabled_text_color = p->disabled_text_color_id;
    w->gx_single_line_text_input_readonly_fill_color = p->readonly_fill_color_id;
    w->gx_single_line_text_input_readonly_text_color = p->readonly_text_color_id;
    // The initial text is copied from the string resource into the buffer through the text setter.
    // This happens while the input is still unlinked, and the length is unused.
    if (p->string_id != 0) {
        unsigned length = 0;
        GX_CONST GX_CHAR* text = string(p->string_id, &length);
        gx_single_line_text_input_text_set(w, text);
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_progress_bar_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                         GX_WIDGET* parent) {
    GX_PROGRESS_BAR* w = at<GX_PROGRESS_BAR>(control_block, info);
    const GX_RECTANGLE size = placed(info);
    // The properties pointer, possibly null, goes to the create call as is.
    if (gx_progress_bar_create(w, info->widget_name, nullptr, props<GX_PROGRESS_BAR_PROPERTIES>(info),
                               info->style, info->widget_id, &size) != GX_SUCCESS) {
        return nullptr;
    }
    return finish(W(w), info, parent);
}

GX_WIDGET* gx_studio_template_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                     GX_WIDGET* parent) {
    // The template properties must name the root record and the create function for it, or nothing
    // is built.
    const auto* t = props<GX_TEMPLATE_PROPERTIES>(info);
    if (t == nullptr || t->base_info == nullptr || t->base_create_function == nullptr) {
        return nullptr;
    }
    GX_BYTE* instance = control_block + info->control_block_offset;
    // The template's root, built as the template says but named, placed and styled as the instance.
    GX_STUDIO_WIDGET base = *t->base_info;
    base.widget_name = info->widget_name;
    base.widget_id = info->widget_id;
    base.style = info->style;
    base.status |= info->status;
    base.size = info->size;
    base.control_block_offset = 0;
    base.next_widget = nullptr;
    base.child_widget = nullptr;
    if (info->event_function != nullptr) {
        base.event_function = info->event_function;
    }
    if (info->draw_function != nullptr) {
        base.draw_function = info->draw_function;
    }
    // The root is created unlinked, so the finish inside the create function does not attach it.
    GX_WIDGET* w = t->base_create_function(instance, &base, nullptr);
    if (w == nullptr) {
        return nullptr;
    }
    const Shift saved = g_shift;
    // Children are laid out in template coordinates, so they move by the instance position minus
    // the template position, added to the enclosing shift. Example: a template at (0,0) with an
    // instance at (20,100) moves every child by +20, +100.
    g_shift.dx += info->size.gx_rectangle_left - t->size.gx_rectangle_left;
    g_shift.dy += info->size.gx_rectangle_top - t->size.gx_rectangle_top;
    const bool built = t->base_info->child_widget == nullptr ||
                       gx_studio_widget_create(instance, t->base_info->child_widget, w);
    // The shift is restored even when building fails, so later records keep the enclosing shift.
    g_shift = saved;
    if (!built) {
        return nullptr;
    }
    // The instance is attached only after all its children are built.
    if (parent != nullptr && gx_widget_attach(parent, w) != GX_SUCCESS) {
        return nullptr;
    }
    return w;
}

// Walks a sibling list. Each record's widget is created, then its children are built under it. It
// returns the first widget. Any failure returns null at once, and widgets already created stay as
// they are.
GX_WIDGET* gx_studio_widget_create(GX_BYTE* control_block, GX_CONST GX_STUDIO_WIDGET* info,
                                   GX_WIDGET* parent) {
    GX_WIDGET* first = nullptr;
    while (info != nullptr) {
        // A record without a create function stops the build.
        if (info->create_function == nullptr) {
            return nullptr;
        }
        GX_WIDGET* w = info->create_function(control_block, info, parent);
        if (w == nullptr) {
            return nullptr;
        }
        if (info->child_widget != nullptr &&
            gx_studio_widget_create(control_block, info->child_widget, w) == nullptr) {
            return nullptr;
        }
        if (first == nullptr) {
            first = w;
        }
        if (parent == nullptr) {
            break; // a widget built on its own: its siblings are other screens' business
        }
        info = info->next_widget;
    }
    return first;
}

UINT gx_studio_named_widget_create_from(GX_CONST GX_STUDIO_WIDGET_ENTRY* table, GX_CONST GX_CHAR* name,
                                        GX_WIDGET* parent, GX_WIDGET** new_widget) {
    if (table == nullptr || name == nullptr) {
        return GX_PTR_ERROR;
    }
    // The table ends at an entry with no record, and the first entry whose name matches is built.
    for (const GX_STUDIO_WIDGET_ENTRY* e = table; e->widget_information != nullptr; ++e) {
        if (e->widget_information->widget_name == nullptr ||
            strcmp(e->widget_information->widget_name, name) != 0) {
            continue;
        }
        // The shift is reset so that nothing left over from an earlier build moves this one.
        g_shift = Shift{0, 0};
        // Built with a null parent, so only the named record and its children are built, not its
        // siblings; attaching follows.
        GX_WIDGET* w =
            gx_studio_widget_create(reinterpret_cast<GX_BYTE*>(e->widget), e->widget_information, nullptr);
        if (w == nullptr) {
            return GX_FAILURE;
        }
        if (parent != nullptr && gx_widget_attach(parent, w) != GX_SUCCESS) {
            return GX_FAILURE;
        }
        if (new_widget != nullptr) {
            *new_widget = w;
        }
        return GX_SUCCESS;
    }
    // No entry has that name.
    return GX_NOT_FOUND;
}

// Steps run in order: display, theme, language table, canvas, root window. Each runs only if the
// one before succeeded, and the first failing status is returned. Steps that already succeeded are
// not undone, and `root` is written only on full success.
UINT gx_studio_display_configure_from(GX_CONST GX_STUDIO_DISPLAY_INFO* table, USHORT table_size,
                                      USHORT display, UINT (*driver_setup)(GX_DISPLAY*), USHORT language,
                                      USHORT theme, GX_WINDOW_ROOT** root) {
    if (table == nullptr || root == nullptr) {
        return GX_PTR_ERROR;
    }
    // The display index must lie inside the table.
    if (display >= table_size) {
        return GX_INVALID_DISPLAY;
    }
    const GX_STUDIO_DISPLAY_INFO& info = table[display];
    if (info.display == nullptr || info.canvas == nullptr || info.root_window == nullptr) {
        return GX_PTR_ERROR;
    }
    // The theme and language indexes are checked before anything is created.
    if (theme >= info.theme_table_size || language >= info.language_table_size) {
        return GX_INVALID_VALUE;
    }
    UINT status = gx_display_create(info.display, info.name, driver_setup, (GX_VALUE)info.x_resolution,
                                    (GX_VALUE)info.y_resolution);
    if (status == GX_SUCCESS) {
        status = gx_display_theme_install(info.display, info.theme_table[theme]);
    }
    if (status == GX_SUCCESS) {
        status = gx_display_language_table_set(info.display, info.language_table[language],
                                               info.string_table_size);
    }
    if (status == GX_SUCCESS) {
        status = gx_canvas_create(info.canvas, info.canvas_name, info.display, info.canvas_memory,
                                  info.canvas_memory_size, (GX_VALUE)info.x_resolution,
                                  (GX_VALUE)info.y_resolution);
    }
    if (status == GX_SUCCESS) {
        // The root window is borderless, with id 0 and a null size.
        status =
            gx_window_root_create(info.root_window, info.name, info.canvas, GX_STYLE_BORDER_NONE, 0, nullptr);
    }
    if (status == GX_SUCCESS) {
        *root = info.root_window;
    }
    return status;
}

} // extern "C"
