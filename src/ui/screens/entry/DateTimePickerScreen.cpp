/*
 * Runs the date/time picker screen: newDateTimePickerScreen stores the caller's settings and a
 * clamped copy of the caller's calendar record, then opens the screen through the access gate.
 * DateTimePickerScreenHandler redraws the copy on every event, maps each of the ten plus/minus
 * button clicks through kButtons to one pickerStep on that copy, and passes every other event to
 * appTemplateEvent. The shared S_DateTimePicker holds all state between calls, so
 * newDateTimePickerScreen must run before the screen receives events. Only the enter button copies
 * the edited fields back, and it does so before the template runs the enter callback.
 */
#include "ui/screens/entry/DateTimePickerScreen.h"

#include <stdio.h>

#include "ui/screens/entry/AccessPrompt.h"
#include "ui/screens/entry/EntryRules.h"
#include "ui/screens/entry/TemplateScreen.h"
#include "ui/tables/TLQ_Gui_specifications.h"

// The single picker state shared by the opener, the redraw and the handler; one picker can be open
// at a time.
S_DateTimePickerScreen S_DateTimePicker;
// Four bytes per name: three letters and the terminating NUL, indexed by tm_mon 0..11.
const char monthStrings[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// Ties one button's click signal to the field it changes and whether it adds or subtracts one.
struct PickerButton {
    USHORT id;
    E_PickerField field;
    uint32_t direction;
};

// Every plus and minus button of the five fields appears once; a button missing here falls through
// to the template handler and does nothing to the fields.
const PickerButton kButtons[] = {
    {IDC_BTN_SET_MONTH_PLUS, PICKER_MONTH, PLUS_BUTTON_PUSHED},
    {IDC_BTN_SET_DAY_PLUS, PICKER_DAY, PLUS_BUTTON_PUSHED},
    {IDC_BTN_SET_YEAR_PLUS, PICKER_YEAR, PLUS_BUTTON_PUSHED},
    {IDC_BTN_SET_HOUR_PLUS, PICKER_HOUR, PLUS_BUTTON_PUSHED},
    {IDC_BTN_SET_MINUTE_PLUS, PICKER_MINUTE, PLUS_BUTTON_PUSHED},
    {IDC_BTN_SET_MONTH_MINUS, PICKER_MONTH, MINUS_BUTTON_PUSHED},
    {IDC_BTN_SET_DAY_MINUS, PICKER_DAY, MINUS_BUTTON_PUSHED},
    {IDC_BTN_SET_YEAR_MINUS, PICKER_YEAR, MINUS_BUTTON_PUSHED},
    {IDC_BTN_SET_HOUR_MINUS, PICKER_HOUR, MINUS_BUTTON_PUSHED},
    {IDC_BTN_SET_MINUTE_MINUS, PICKER_MINUTE, MINUS_BUTTON_PUSHED},
};

// Linear search over the ten entries; returns nullptr for any event that is not a click on one of
// them, which sends that event on to the switch in the handler.
const PickerButton* buttonOf(ULONG event_type) {
    for (const PickerButton& b : kButtons) {
        if (event_type == GX_SIGNAL(b.id, GX_EVENT_CLICKED)) {
            return &b;
        }
    }
    return nullptr;
}

// The fields are clamped into their ranges before they are shown; two digits at most.
unsigned twoDigits(int value) {
    // The modulo keeps even an out-of-range value within two digits, so "%2u" always fits the
    // three-byte pad buffers; for example, 7 gives " 7".
    return static_cast<unsigned>(value) % 100u;
}

// Enter: the edited fields go back into the caller's record.
void writeBack() {
    struct tm* target = S_DateTimePicker.Cache.p2S_Time;
    // A null record passed to newDateTimePickerScreen leaves nothing to write, so enter then only
    // runs the callback.
    if (target == nullptr) {
        return;
    }
    const struct tm& edit = S_DateTimePicker.Cache.EditTime;
    // Only these five fields are copied; tm_sec and the remaining fields of the caller's record
    // are not changed.
    target->tm_year = edit.tm_year;
    target->tm_mon = edit.tm_mon;
    target->tm_mday = edit.tm_mday;
    target->tm_hour = edit.tm_hour;
    target->tm_min = edit.tm_min;
}

} // namespace

UINT newDateTimePickerScreen(E_ScreenAccess enumAccess, GX_RESOURCE_ID gxStrIdCrumb,
                             GX_WIDGET* p2gxWidReturnScreen, T_ScreenFunc p2TaskBtn0Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn0Bg, T_ScreenFunc p2TaskBtn9Func,
                             GX_RESOURCE_ID gxPixIdTaskBtn9Bg, GX_RESOURCE_ID gxStrIdTitle,
                             const char* p2Title, struct tm* p2S_Time) {
    S_DateTimePicker.enumAccess = enumAccess;
    S_DateTimePicker.gxStrIdCrumb = gxStrIdCrumb;
    S_DateTimePicker.p2gxWidReturnScreen = p2gxWidReturnScreen;
    S_DateTimePicker.p2TaskBtn0Func = p2TaskBtn0Func;
    S_DateTimePicker.gxPixIdTaskBtn0Bg = gxPixIdTaskBtn0Bg;
    S_DateTimePicker.p2TaskBtn9Func = p2TaskBtn9Func;
    S_DateTimePicker.gxPixIdTaskBtn9Bg = gxPixIdTaskBtn9Bg;
    S_DateTimePicker.gxStrIdTitle = gxStrIdTitle;
    S_DateTimePicker.p2Title = p2Title;
    S_DateTimePicker.Cache.p2S_Time = p2S_Time;
    // Without a caller record, the copy starts zeroed, and the clamp turns it into 1 Jan 2017
    // 00:00: year 0 becomes 117, and day 0 becomes 1.
    S_DateTimePicker.Cache.EditTime = p2S_Time != nullptr ? *p2S_Time : tm{};
    pickerClamp(&S_DateTimePicker.Cache.EditTime);
    // The result is the gate's result; the fields above are set even when the gate refuses to open
    // the screen.
    return appAccessControl_ScreenWithTimeout(enumAccess, gx_widget_of(&DateTimePickerScreen),
                                              IDLE_TIME_OUT_TICKS, 0);
}

void updateDateTimeValuesOnScreen(void) {
    DATETIMEPICKERSCREEN_CONTROL_BLOCK& s = DateTimePickerScreen;
    S_DateTimePickerScreenCache& c = S_DateTimePicker.Cache;
    appHeaderShow(&s.DateTimePickerScreen_Header, S_DateTimePicker.gxStrIdCrumb);
    gx_prompt_text_id_set(&s.DateTimePickerScreen_TimePickerTitleGXPrompt, S_DateTimePicker.gxStrIdTitle);
    gx_prompt_text_set(&s.DateTimePickerScreen_TimePickerTitlePrompt,
                       S_DateTimePicker.p2Title != nullptr ? S_DateTimePicker.p2Title : "");
    appTaskPromptSet(&s.DateTimePickerScreen_TaskBtn0, S_DateTimePicker.gxPixIdTaskBtn0Bg);
    appTaskPromptSet(&s.DateTimePickerScreen_TaskBtn9, S_DateTimePicker.gxPixIdTaskBtn9Bg);
    // Clamping before the month lookup keeps tm_mon within 0..11, so monthStrings is never indexed
    // out of bounds.
    pickerClamp(&c.EditTime);
    gx_prompt_text_set(&s.DateTimePickerScreen_EditMonthPrompt, monthStrings[c.EditTime.tm_mon]);
    snprintf(c.charDayPad, sizeof(c.charDayPad), "%2u", twoDigits(c.EditTime.tm_mday));
    gx_prompt_text_set(&s.DateTimePickerScreen_EditDayPrompt, c.charDayPad);
    // tm_year is clamped to 117..198, so the shown year is 2017..2098; the modulo bounds the text
    // to four digits for the six-byte buffer.
    snprintf(c.charYearPad, sizeof(c.charYearPad), "%4u",
             static_cast<unsigned>(c.EditTime.tm_year + 1900) % 10000u);
    gx_prompt_text_set(&s.DateTimePickerScreen_EditYearPrompt, c.charYearPad);
    snprintf(c.charHourPad, sizeof(c.charHourPad), "%2u", twoDigits(c.EditTime.tm_hour));
    gx_prompt_text_set(&s.DateTimePickerScreen_EditHourPrompt, c.charHourPad);
    snprintf(c.charMinutePad, sizeof(c.charMinutePad), "%2u", twoDigits(c.EditTime.tm_min));
    gx_prompt_text_set(&s.DateTimePickerScreen_EditMinutePrompt, c.charMinutePad);
}

UINT DateTimePickerScreenHandler(GX_WIDGET* window, GX_EVENT* event_ptr) {
    // Redraws on every event, including focus and timer events, so the prompts always show the
    // current copy.
    updateDateTimeValuesOnScreen();
    const ULONG type = event_ptr->gx_event_type;
    if (const PickerButton* b = buttonOf(type)) {
        // Changes only the copy; the caller's record is untouched until enter is pressed.
        pickerStep(&S_DateTimePicker.Cache.EditTime, b->field, b->direction);
        updateDateTimeValuesOnScreen();
        return GX_SUCCESS;
    }
    switch (type) {
    case GX_EVENT_FOCUS_GAINED:
        return GX_SUCCESS;
    case GX_SIGNAL(IDC_DTPS_TASK_BTN_9, GX_EVENT_CLICKED):
        writeBack();
        // Falls through so that appTemplateEvent still handles the enter click and runs the enter
        // callback after the write-back.
        [[fallthrough]];
    default:
        return appTemplateEvent(window, event_ptr, IDC_DTPS_TASK_BTN_0, S_DateTimePicker.p2TaskBtn0Func,
                                IDC_DTPS_TASK_BTN_9, S_DateTimePicker.p2TaskBtn9Func);
    }
}
