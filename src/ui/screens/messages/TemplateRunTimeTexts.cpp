/*
 * Lists, for each run-time text, a description, the widget that shows it, the font and the text,
 * and hands that list out as S_UiRunTimeText entries. The RESULT entries copy the message screen's
 * result layout, "\r\r" first line "\r" text. The export texts repeat jrwExportFailureMessage's
 * seven reasons, and the stall text repeats PROGRESS_STALL_TEXT, so a change to either source must
 * also be made here. The step entry is ten digits, the widest a uint32_t step prints with %lu.
 */
#include "ui/screens/messages/TemplateRunTimeTexts.h"

#include "ui/tables/TLQ_Gui_resources.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace {

// The result line of a progress job as the message screen shows it ("\r\r" first line "\r" text).
#define RESULT(text) "\r\r--- ERROR---\r" text

// The table as constant data: a widget's address in it is its object's (a cast to GX_WIDGET* would
// make the table start-up work before main); the call hands out the widgets.
struct RunTimeTextEntry {
    // A plain description of where and when the text appears.
    const char* where;
    // The widget's address is kept as void*. It is converted to GX_WIDGET* only in
    // uiTemplateRunTimeTexts.
    void* object;
    GX_RESOURCE_ID font;
    // The exact text shown, including the '\r' line breaks.
    const char* text;
};

// Entries are kept in a fixed order, and uiTemplateRunTimeTexts returns them in that same order.
const RunTimeTextEntry kTexts[] = {
    {"code entry locked (a day at most)", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     "\rToo many wrong codes.\r\rCode entry is locked.\rTry again in 1440 min."},
    {"progress: no progress", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("No progress for 10 minutes.\rThe job did not finish.")},
    {"export reason 1", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("Requested log range is no longer available.\rChoose a shorter or more recent range.")},
    {"export reason 2", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("Log data validation failed.\rThe requested file was not created.")},
    {"export reason 3", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("Log media read error.\rTry again or service the SD card.")},
    {"export reason 4", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("USB write error.\rCheck or replace the USB drive.")},
    {"export reason 5", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("The requested date range is invalid.")},
    {"export reason 6", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("Requested range is too large to export.\rChoose a shorter range.")},
    {"export reason 7", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_36,
     RESULT("Export cancelled.\rNo partial file was created.")},
    {"initialization failure", &MsgNavScreen.MsgNavScreen_ContentText, GX_FONT_ID_NS_BOLD_24,
     RESULT("Initialization failed during commissioning end verification.\rJRW status 0xFFFFFFFF; SD driver "
            "0xFFFFFFFF.\rReturn to service 468 and review diagnostics before retrying. Power off before "
            "replacing the SD card.")},
    {"progress step", &ProgressScreen.ProgressScreen_PSStepTextRight, GX_FONT_ID_NS_BOLD_24, "4294967295"},
    {"data entry: decimal", &DataEntryScreen.DataEntryScreen_ValuePrompt, GX_FONT_ID_NS_BOLD_50, "-999.9"},
    {"data entry: plus-minus", &DataEntryScreen.DataEntryScreen_ValuePrompt, GX_FONT_ID_NS_BOLD_50,
     "+/- 99.9"},
    {"data entry: integer", &DataEntryScreen.DataEntryScreen_ValuePrompt, GX_FONT_ID_NS_BOLD_50,
     "-2147483648"},
    {"data entry: yes/no", &DataEntryScreen.DataEntryScreen_ValuePrompt, GX_FONT_ID_NS_BOLD_50, "Off"},
    {"ten-key: unsigned start", &TenKeyScreen.TenKeyScreen_TenKeyInputBox, GX_FONT_ID_NS_BOLD_24,
     "4294967295"},
    {"ten-key: decimal start", &TenKeyScreen.TenKeyScreen_TenKeyInputBox, GX_FONT_ID_NS_BOLD_24,
     "-5000.000000001"},
    {"picker: month", &DateTimePickerScreen.DateTimePickerScreen_EditMonthPrompt, GX_FONT_ID_NS_BOLD_36,
     "May"},
    {"picker: day", &DateTimePickerScreen.DateTimePickerScreen_EditDayPrompt, GX_FONT_ID_NS_BOLD_36, "28"},
    {"picker: year", &DateTimePickerScreen.DateTimePickerScreen_EditYearPrompt, GX_FONT_ID_NS_BOLD_36,
     "2098"},
    {"picker: hour", &DateTimePickerScreen.DateTimePickerScreen_EditHourPrompt, GX_FONT_ID_NS_BOLD_36, "23"},
    {"picker: minute", &DateTimePickerScreen.DateTimePickerScreen_EditMinutePrompt, GX_FONT_ID_NS_BOLD_36,
     "59"},
    {"file list: not found", &SelectFileScreen.SelectFileScreen_SelectFile_Name_Prompt, GX_FONT_ID_NS_BOLD_36,
     "File Not Found"},
    {"keyboard: lower-case key", &KeyboardScreen.KeyboardScreen_Keyboard_M_Btn, GX_FONT_ID_NS_BOLD_30, "m"},
};

} // namespace

// `count` must not be null because it is written without a check. The returned array is static and
// is rewritten on every call, so earlier pointers see the same, rebuilt contents.
const S_UiRunTimeText* uiTemplateRunTimeTexts(size_t* count) {
    static S_UiRunTimeText texts[sizeof(kTexts) / sizeof(kTexts[0])];
    for (size_t i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i) {
        // The void* is converted back to GX_WIDGET* here, at call time rather than during static
        // initialization.
        texts[i] = {kTexts[i].where, static_cast<GX_WIDGET*>(kTexts[i].object), kTexts[i].font,
                    kTexts[i].text};
    }
    *count = sizeof(kTexts) / sizeof(kTexts[0]);
    // The array holds as many entries as kTexts, the same number stored in *count.
    return texts;
}
