// The entry screens in the test's process, each against tables of empty, out-of-range and overlong
// input: the ten-key, the keyboard, the data-entry screen, the two list screens and the date/time
// picker, opened by their constructors (level ALL_ACCESS) and worked by the clicks their buttons
// send. What each shows is read from its widgets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chamber/CurrentLoopCalibration.h"
#include "core/AppGlobalDefs.h"
#include "core/AppVariables.h"
#include "screens_in_process.h"
#include "ui/screens/entry/DataEntryScreens.h"
#include "ui/screens/entry/DateTimePickerScreen.h"
#include "ui/screens/entry/KeyboardScreen.h"
#include "ui/screens/entry/SelectFileScreen.h"
#include "ui/screens/entry/SelectFromListScreen.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/tables/TLQ_Gui_resources.h"
#include "usb/UsbService.h"

namespace {

using in_process::click;
using in_process::g_left_calls;
using in_process::g_right_calls;
using in_process::left_button;
using in_process::right_button;
using in_process::shown_name;
using in_process::text_of;
using in_process::timer;

using EntryScreens = in_process::Screens;

// ----- ten-key -----

// Keys by character: digits, "." and "-"; B backspace, L and R the cursor keys.
USHORT tenKeyId(char c) {
    // Maps one character of a case's key string to the ten-key button id that a click sends; only
    // the characters the tables below use are handled.
    switch (c) {
    case '.':
        return IDC_BTN_TEN_KEY_DECIMAL_POINT;
    case '-':
        return IDC_BTN_TEN_KEY_MINUS;
    case 'B':
        return IDC_BTN_TEN_KEY_BACKSPACE;
    case 'L':
        return IDC_BTN_TEN_KEY_LEFT;
    case 'R':
        return IDC_BTN_TEN_KEY_RIGHT;
    case '0':
        return IDC_BTN_TEN_KEY_0;
    default:
        // The digits 1 to 9 are taken as consecutive ids from IDC_BTN_TEN_KEY_1; for example, '5'
        // gives IDC_BTN_TEN_KEY_1 + 4.
        return static_cast<USHORT>(IDC_BTN_TEN_KEY_1 + (c - '1'));
    }
}

std::string tenKeyEntry() {
    // A copy of the screen's input buffer, read up to its first terminator, so whatever follows
    // the entry does not count.
    return TenKeyScreen_TenKeyInputBox_buffer;
}

TEST_F(EntryScreens, TheTenKeyTakesKeysUpToItsLengthAndOnlyDigitsForUnsignedEntries) {
    const std::string fifty_five(55, '1');
    // The buffer's capacity less its terminator; the last case expects this, not the limit of 60,
    // to cap 55 typed keys.
    const std::string buffer_full(sizeof(TenKeyScreen_TenKeyInputBox_buffer) - 1, '1');
    const struct {
        bool decimal;
        uint32_t max_chars;
        uint32_t uint_start;
        float float_start;
        const char* keys;
        const char* entry;
    } cases[] = {
        {false, 5, 0, 0, "", ""},              // start 0 opens empty
        {false, 5, 25, 0, "", "25"},           // a start value opens with it
        {false, 5, 0, 0, "12345", "12345"},    // exactly full
        {false, 5, 0, 0, "1234567", "12345"},  // overlong: the rest is ignored
        {false, 5, 0, 0, "1-2.3", "123"},      // "-" and "." do nothing on an unsigned entry
        {false, 5, 0, 0, "B", ""},             // backspace on an empty entry
        {false, 5, 25, 0, "LLB", "25"},        // backspace at the start deletes nothing
        {false, 5, 25, 0, "LL9", "925"},       // keys insert at the cursor
        {false, 5, 25, 0, "LBR7", "57"},       // the cursor moves both ways
        {false, 5, 12345, 0, "6", "12345"},    // a full start text takes no key
        {false, 5, 12345, 0, "B6", "12346"},   // until a character is deleted
        {true, 8, 0, 37.4f, "", " 37.4000"},   // eight characters with four decimals
        {true, 8, 0, 37.4f, "5", " 37.4000"},  // full
        {true, 8, 0, 37.4f, "B5", " 37.4005"}, // until a deletion
        {true, 12, 0, 0.0f, "BBBBBBBB-1.5", "-1.5"},
        {true, 12, 0, 0.0f, "BBBBBBBB1.2.3", "1.2.3"},              // the enter callback refuses it
        {true, 8, 0, 0.00001f, "", " 0.00001"},                     // the stored precision is kept
        {false, 60, 0, 0, fifty_five.c_str(), buffer_full.c_str()}, // a limit beyond the buffer
    };
    // Every case calls a constructor again, and the expectations rely on it to reset the entry,
    // the cursor and the count left by the previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.decimal ? "decimal " : "unsigned ") + "keys '" + c.keys + "'");
        if (c.decimal) {
            // Range -100 to 100 with a float start; the expected texts show it formatted to the
            // length given, e.g. 37.4 at eight characters reads " 37.4000".
            newTenKeyScreen_Float(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen),
                                  left_button, GX_PIXELMAP_ID_T_BT_CANCEL, right_button,
                                  GX_PIXELMAP_ID_T_BT_ARRFWD, 0, "Title", c.max_chars, -100.0f, 100.0f,
                                  c.float_start, nullptr);
        } else {
            // Range 0 to 99999; a start of 0 is expected to open an empty entry rather than "0".
            newTenKeyScreen_Uint(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen),
                                 left_button, GX_PIXELMAP_ID_T_BT_CANCEL, right_button,
                                 GX_PIXELMAP_ID_T_BT_ARRFWD, 0, "Title", c.max_chars, 0, 99999, c.uint_start,
                                 nullptr);
        }
        // Stops the case before any clicks, so keys are not sent to some other screen.
        ASSERT_EQ(shown_name(), "TenKeyScreen");
        for (const char* k = c.keys; *k != '\0'; ++k) {
            // The keys go one by one to the shown screen, in the order of the string, since the
            // cursor keys make the order matter.
            click(tenKeyId(*k));
        }
        EXPECT_EQ(tenKeyEntry(), c.entry);
        // The screen's own character count must agree with the buffer after every sequence,
        // including deletions and ignored keys.
        EXPECT_EQ(S_Tenkey.currentNumChars, std::strlen(c.entry)) << "the count follows the entry";
    }
}

TEST_F(EntryScreens, TheTenKeyShowsItsTextsAndCallsItsButtonsCallbacks) {
    // The counters are inline globals shared by every test, so they are zeroed before counting
    // here.
    g_left_calls = g_right_calls = 0;
    // A prompt string id and an empty title text are passed; the next two checks expect the id's
    // text in one prompt and nothing in the other.
    newTenKeyScreen_Uint(ALL_ACCESS, GX_STRING_ID_T_SVC_FUNCTION, gx_widget_of(&MainScreen), left_button,
                         GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD,
                         GX_STRING_ID_T_ENTER_CODE, "", 5, 0, 999, 0, nullptr);
    EXPECT_EQ(text_of(&TenKeyScreen.TenKeyScreen_TenKeyTitleGXPrompt), "Enter code");
    EXPECT_EQ(text_of(&TenKeyScreen.TenKeyScreen_TenKeyTitlePrompt), "");
    EXPECT_EQ(text_of(&TenKeyScreen.TenKeyScreen_Header.tplHd_Crumbs), "Service Function");
    // A text id of 0 on the access-code message view means no banner is set.
    EXPECT_EQ(TenKeyScreen.TenKeyScreen_AccessCodeMsg.gx_multi_line_text_view_text_id, 0u) << "no banner";
    EXPECT_EQ(text_of(&TenKeyScreen.TenKeyScreen_TenKey_7_Btn), "7");
    EXPECT_EQ(text_of(&TenKeyScreen.TenKeyScreen_TenKey_DecimalPoint_Btn), ".");
    // IDC_TKS_TASK_BTN_0 is expected to call the left callback and IDC_TKS_TASK_BTN_9 the right
    // one, once per click.
    click(IDC_TKS_TASK_BTN_0);
    click(IDC_TKS_TASK_BTN_9, 2);
    EXPECT_EQ(g_left_calls, 1);
    EXPECT_EQ(g_right_calls, 2);
    // Opened again without a constructor: the entry stays; its idle time-out goes home.
    click(IDC_BTN_TEN_KEY_4);
    // Reopens the existing widget with an idle time-out instead of calling a constructor, which is
    // expected to keep the "4" typed just before.
    newScreenWithTimeout(gx_widget_of(&TenKeyScreen), IDLE_TIME_OUT_TICKS, 0);
    EXPECT_EQ(tenKeyEntry(), "4");
    // A single timer event is expected to end the idle time-out and show MainScreen.
    timer();
    EXPECT_EQ(shown_name(), "MainScreen");
}

// ----- keyboard -----

// Keys by character: digits, letters (upper case; the shift state decides), the ten symbols and
// space; \1 shift, \2 left, \3 right, \b backspace, \f CLR.
USHORT keyboardId(char c) {
    // The letters in the order of their ids from IDC_BTN_KEY_W, so the offset of a letter in this
    // string is its offset from that id; for example, 'R' at index 2 gives IDC_BTN_KEY_W + 2.
    static const char kLetters[] = "WERTYUIOPASDFGHJKLZXCVBNM"; // from IDC_BTN_KEY_W on
    static const struct {
        char c;
        USHORT id;
    } kOthers[] = {
        {'Q', IDC_BTN_KEY_Q},
        {'0', IDC_BTN_KEY_0},
        {' ', IDC_BTN_KEY_SPACE},
        {'!', IDC_BTN_KEY_BANG},
        {'_', IDC_BTN_KEY_UNDERSCORE},
        {'#', IDC_BTN_KEY_HASHTAG},
        {'-', IDC_BTN_KEY_DASH},
        {'%', IDC_BTN_KEY_PERCENT},
        {'^', IDC_BTN_KEY_CARROT},
        {'&', IDC_BTN_KEY_AMPERSAND},
        {'~', IDC_BTN_KEY_TILDE},
        {'(', IDC_BTN_KEY_PARENTHESISOPEN},
        {')', IDC_BTN_KEY_PARENTHESISCLOSE},
        {'\1', IDC_BTN_KEY_SHIFT},
        {'\2', IDC_BTN_KEY_LEFT},
        {'\3', IDC_BTN_KEY_RIGHT},
        {'\b', IDC_BTN_KEY_BACKSPACE},
        {'\f', IDC_BTN_KEY_CLEAR_INPUT},
    };
    // The table is searched first, because Q, 0, the symbols and the control keys do not follow
    // either consecutive run of ids.
    for (const auto& o : kOthers) {
        if (o.c == c) {
            return o.id;
        }
    }
    // The digits 1 to 9 are taken as consecutive ids from IDC_BTN_KEY_1.
    if (c >= '1' && c <= '9') {
        return static_cast<USHORT>(IDC_BTN_KEY_1 + (c - '1'));
    }
    // Any other character is located in kLetters; the tables only pass upper-case letters, since
    // the case typed is set by the shift key.
    return static_cast<USHORT>(IDC_BTN_KEY_W + (std::strchr(kLetters, c) - kLetters));
}

TEST_F(EntryScreens, TheKeyboardTypesInItsCaseUpToItsLength) {
    // Longer than the 45-character limit, so the third case expects the initial text to be cut to
    // 45.
    const std::string sixty(60, 'X');
    const struct {
        const char* initial;
        uint32_t max_chars;
        const char* keys;
        const char* entry;
    } cases[] = {
        {"", 45, "", ""},
        {"part-7", 45, "", "part-7"},
        {sixty.c_str(), 45, "", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"}, // cut to 45
        {"", 45, "AB", "AB"},                                                     // upper case first
        {"", 45, "\1AB", "ab"},                                                   // shift holds ...
        {"", 45, "\1A\1B", "aB"},                                                 // ... until pressed again
        {"", 45, "AB\2\2X", "XAB"},                                               // keys insert at the cursor
        {"", 45, "AB\b", "A"},
        {"", 45, "AB\2\2\b", "AB"}, // backspace at the start deletes nothing
        {"", 45, "AB\2\fC", "C"},   // CLR empties wherever the cursor is
        {"", 3, "ABCD", "ABC"},     // overlong: the rest is ignored
        {"", 3, "ABC\bD", "ABD"},
        {"", 45, "1!_#-%^&~() 0", "1!_#-%^&~() 0"},
        {"", 45, "\1Q9-", "q9-"}, // shift changes only letters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("initial '") + c.initial + "' keys '" + c.keys + "'");
        // The initial text and the length limit are the constructor's last two arguments.
        newKeyboardScreen(ALL_ACCESS, GX_STRING_ID_T_PART_ID, gx_widget_of(&MainScreen), left_button,
                          GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD,
                          GX_STRING_ID_T_ENTER_PARTID, "", c.initial, c.max_chars);
        ASSERT_EQ(shown_name(), "KeyboardScreen");
        // Each construction is expected to start in upper case, so a shift pressed in the previous
        // case does not carry over.
        EXPECT_EQ(text_of(&KeyboardScreen.KeyboardScreen_Keyboard_Q_Btn), "Q") << "starts in upper case";
        for (const char* k = c.keys; *k != '\0'; ++k) {
            click(keyboardId(*k));
        }
        EXPECT_EQ(std::string(KeyboardScreen_KeyboardInputBox_buffer), c.entry);
        // The screen's count must follow the buffer, including after CLR and after keys past the
        // limit are ignored.
        EXPECT_EQ(S_KeyboardEntry.CurrentNumChars, std::strlen(c.entry)) << "the count follows the entry";
    }
    // Opened with 0 for both button pixelmaps, only to watch the letter keys' labels.
    newKeyboardScreen(ALL_ACCESS, GX_STRING_ID_T_PART_ID, gx_widget_of(&MainScreen), left_button, 0,
                      right_button, 0, GX_STRING_ID_T_ENTER_PARTID, "", "", 45);
    EXPECT_EQ(text_of(&KeyboardScreen.KeyboardScreen_Keyboard_M_Btn), "M");
    click(IDC_BTN_KEY_SHIFT);
    // The shift key is expected to relabel the letter keys as well as change what they type.
    EXPECT_EQ(text_of(&KeyboardScreen.KeyboardScreen_Keyboard_M_Btn), "m") << "the letter keys show the case";
}

// ----- data entry -----

std::string valueShown() {
    // The value prompt's text, which is what the screen shows for its edit value.
    return text_of(&DataEntryScreen.DataEntryScreen_ValuePrompt);
}

// The arguments after the start are the minimum 0.0, maximum 70.1 and default 37.4, as the cases
// bear out: a start of 80 or -5 opens at 37.4 and plus stops at 70.1.
void openSetPointLike(float start) {
    newDataEntryScreen_Float(ALL_ACCESS, GX_STRING_ID_T_CHANGE_SETPOINT, gx_widget_of(&MainScreen),
                             left_button, start, 0.0f, 70.1f, 37.4f, GX_PIXELMAP_ID_T_BT_CANCEL, right_button,
                             GX_PIXELMAP_ID_T_BT_ARRFWD, GX_STRING_ID_S_TEMPERATURESETP, "", 0, "", 0, "",
                             GX_STRING_ID_U_DEGC, "", nullptr);
}

void openCounts(int32_t start) {
    // An integer entry of 400 to 900 with default 655, showing "cts" as its unit.
    newDataEntryScreen_Int(ALL_ACCESS, GX_STRING_ID_T_CAL_4MA_CRUMB, gx_widget_of(&MainScreen), left_button,
                           GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD,
                           GX_STRING_ID_S_SET_4MA_OUTPUT, "", 0, "", 0, "", 0, "cts", start, 400, 900, 655,
                           nullptr);
}

// A pen-up on the increment button, handed straight to the handler that resets the
// hold-acceleration counters, as lifting a finger would.
void releaseHeldButton() {
    GX_EVENT up = {};
    up.gx_event_type = GX_EVENT_PEN_UP;
    ResetAccelCountersButtonEventHandler(gx_widget_of(&DataEntryScreen.DataEntryScreen_IncVal_Btn), &up);
}

TEST_F(EntryScreens, TheDataEntryScreenKeepsItsValueInsideItsLimits) {
    const struct {
        bool decimal;
        float float_start;
        int32_t int_start;
        int plus, minus;
        const char* opened;
        const char* result;
    } cases[] = {
        {true, 37.0f, 0, 0, 0, "37.0", "37.0"},
        {true, 80.0f, 0, 0, 0, "37.4", "37.4"}, // out of range: the default
        {true, -5.0f, 0, 0, 0, "37.4", "37.4"},
        {true, 69.5f, 0, 10, 0, "69.5", "70.1"}, // plus stops at the maximum
        {true, 0.3f, 0, 0, 10, "0.3", "0.0"},    // minus at the minimum
        {true, 37.4f, 0, 60, 0, "37.4", "44.4"}, // held: 50 steps of 0.1, then 0.2
        {false, 0.0f, 655, 3, 0, "655", "658"},
        {false, 0.0f, 2000, 0, 0, "655", "655"}, // out of range: the default
        {false, 0.0f, 898, 5, 0, "898", "900"},
        {false, 0.0f, 402, 0, 5, "402", "400"},
        {false, 0.0f, 655, 0, 60, "655", "585"}, // held: 50 steps of 1, then 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.decimal ? "decimal " : "integer ") + c.opened + " +" +
                     std::to_string(c.plus) + " -" + std::to_string(c.minus));
        if (c.decimal) {
            openSetPointLike(c.float_start);
        } else {
            openCounts(c.int_start);
        }
        ASSERT_EQ(shown_name(), "DataEntryScreen");
        EXPECT_EQ(valueShown(), c.opened);
        // A count of 0 sends no click at all.
        click(IDB_DATAENTRY_INCVAL_BTN, c.plus);
        // Released after each run, so the minus run starts at its smallest step instead of
        // carrying on the acceleration built by the plus run.
        releaseHeldButton();
        click(IDB_DATAENTRY_DECVAL_BTN, c.minus);
        releaseHeldButton();
        EXPECT_EQ(valueShown(), c.result);
        if (!c.decimal) {
            // The integer edit value is also kept in gCurrentEditValueInteger, and each step is
            // expected to update it.
            EXPECT_EQ(std::to_string(gCurrentEditValueInteger), c.result)
                << "published for the 4-20 mA output";
        }
    }
}

// 500 plus 50 steps of 1 is 550, and the 51st step of 2 gives 552.
TEST_F(EntryScreens, ReleasingAHeldButtonStartsItsStepAgain) {
    openCounts(500);
    click(IDB_DATAENTRY_INCVAL_BTN, 51);
    EXPECT_EQ(valueShown(), "552"); // 50 steps of 1, the 51st of 2
    releaseHeldButton();
    // After the release the first click steps by 1 again: 552 to 553.
    click(IDB_DATAENTRY_INCVAL_BTN);
    EXPECT_EQ(valueShown(), "553");
}

TEST_F(EntryScreens, TheBooleanAndPlusMinusKindsFormatTheirValues) {
    // Opened only so the data-entry screen and its value prompt exist; each case then sets the
    // edit state directly and formats it.
    openCounts(655);
    const struct {
        E_NumericType type;
        E_BoolType bool_type;
        int32_t value;
        float decimal;
        const char* shown;
    } cases[] = {
        {NUM_TYPE_BOOL, BOOL_TYPE_YES_NO, 1, 0, "Yes"},
        {NUM_TYPE_BOOL, BOOL_TYPE_YES_NO, 0, 0, "No"},
        {NUM_TYPE_BOOL, BOOL_TYPE_YES_NO, 2, 0, "No"},
        {NUM_TYPE_BOOL, BOOL_TYPE_ON_OFF, 1, 0, "On"},
        {NUM_TYPE_BOOL, BOOL_TYPE_ON_OFF, -1, 0, "Off"},
        {NUM_TYPE_FLOAT_PLUS_MINUS_1_DP, BOOL_TYPE_YES_NO, 0, 1.5f, "+/- 1.5"},
        {NUM_TYPE_UINT, BOOL_TYPE_YES_NO, -2147483647 - 1, 0, "-2147483648"},
    };
    for (const auto& c : cases) {
        S_DataEntry.enumNumericType = c.type;
        S_DataEntry.enumBoolType = c.bool_type;
        S_DataEntry.intCurrentEditValue = c.value;
        S_DataEntry.floatCurrentEditValue = c.decimal;
        // Formats the edit value by the numeric and boolean kinds set above; for booleans only 1
        // reads Yes or On, so 2 and -1 read No and Off.
        populateNumericValPrompt();
        EXPECT_EQ(valueShown(), c.shown);
    }
}

TEST_F(EntryScreens, RemovingAMinusZeroChangesOnlyTheEditValue) {
    // The live offset is set to the same -0.04 so the last check can tell that only the edit value
    // was changed.
    gRamConfig.MainTemp_Offset = -0.04f;
    openSetPointLike(37.0f);
    // At one decimal, -0.04 would read "-0.0"; removeMinusZero is expected to make it "0.0".
    S_DataEntry.floatCurrentEditValue = -0.04f;
    removeMinusZero();
    populateNumericValPrompt();
    EXPECT_EQ(valueShown(), "0.0");
    EXPECT_EQ(gRamConfig.MainTemp_Offset, -0.04f) << "the live configuration is the save callback's";
}

// A loop calibration ends on every way out of the data-entry screen, and only then.
TEST_F(EntryScreens, ALoopCalibrationEndsOnEveryWayOutOfTheDataEntryScreen) {
    // Each way out pairs a capture-less lambda, which converts to the plain function pointer, with
    // the calibration key expected afterwards.
    const struct {
        const char* way;
        void (*leave)();
        uint32_t key_after;
    } cases[] = {
        {"left button", [] { click(IDB_DATAENTRY_TASK_BTN_0); }, 0},
        {"right button", [] { click(IDB_DATAENTRY_TASK_BTN_9); }, 0},
        {"idle time-out", [] { timer(); }, 0},
        {"another screen opened",
         [] {
             // Any screen other than the data-entry one is expected to end the calibration when it
             // is opened.
             newMsgNavScreen(ALL_ACCESS, 0, gx_widget_of(&MainScreen), doNothingFunction, 0,
                             doNothingFunction, 0, 0, "");
         },
         0},
        {"the data-entry screen opened again", [] { openCounts(700); }, CURRENT_LOOP_CAL_4MA_REQUEST},
        {"a plus click", [] { click(IDB_DATAENTRY_INCVAL_BTN); }, CURRENT_LOOP_CAL_4MA_REQUEST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // Every case starts a fresh 4 mA calibration and opens the screen, and asserts that the
        // key is set before leaving it.
        CurrentLoopCalibrationBegin(CURRENT_LOOP_CAL_4MA_REQUEST);
        openCounts(655);
        ASSERT_EQ(gCalibratingCurrentLoopKey, CURRENT_LOOP_CAL_4MA_REQUEST);
        c.leave();
        // 0 means that the calibration ended; the two cases that stay on the data-entry screen
        // expect the 4 mA key still set.
        EXPECT_EQ(gCalibratingCurrentLoopKey, c.key_after);
    }
}

// ----- lists -----

TEST_F(EntryScreens, TheListShowsItsEntriesWithinTheListAndWithinItsText) {
    // 100 characters, more than the screen's text holds; the case expects the first 74.
    const std::string long_entry(100, 'L');
    // Four entries, the second null, to check that an entry without text shows nothing.
    const char* const list[] = {"first", nullptr, long_entry.c_str(), "last"};
    const struct {
        uint32_t start;
        int plus, minus;
        uint32_t index;
        std::string shown;
    } cases[] = {
        {0, 0, 0, 0, "first"},
        {3, 0, 0, 3, "last"},
        {17, 0, 0, 3, "last"},              // a start beyond the list: its last entry
        {0xFFFFFFFFu, 1, 0, 3, "last"},     // and plus stays there
        {0, 0, 2, 0, "first"},              // minus stops at the first
        {0, 1, 0, 1, ""},                   // an entry without text shows nothing
        {0, 2, 0, 2, std::string(74, 'L')}, // an overlong entry is cut to the screen's text
        {1, 9, 0, 3, "last"},               // no wrap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " +" + std::to_string(c.plus) + " -" +
                     std::to_string(c.minus));
        uint32_t chosen = 0;
        newSelectFromListScreen(ALL_ACCESS, GX_STRING_ID_T_CHNG_MDL, gx_widget_of(&MainScreen), left_button,
                                GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD,
                                GX_STRING_ID_T_SLCT_MDL_NMBR, "", 0, "", 0, "", c.start, 3, list, &chosen);
        ASSERT_EQ(shown_name(), "SelectFromListScreen");
        click(IDB_SELECT_FROM_LIST_INCVAL_BTN, c.plus);
        click(IDB_SELECT_FROM_LIST_DECVAL_BTN, c.minus);
        // startIndex holds the entry shown; a start of 17 or 0xFFFFFFFF is expected to clamp to 3,
        // and the steps neither wrap nor pass either end.
        EXPECT_EQ(S_SelectFromList.startIndex, c.index);
        EXPECT_EQ(text_of(&SelectFromListScreen.SelectFromListScreen_SelectFromList_String_Prompt), c.shown);
    }
}

TEST_F(EntryScreens, TheFileListStepsThroughTheUpdateNamesWithinTheList) {
    // Zeroes every slot first, so the slots after the three names filled below read as empty
    // names.
    std::memset(gUpdateFileNameList, 0, sizeof(gUpdateFileNameList));
    std::strcpy(reinterpret_cast<char*>(gUpdateFileNameList[0]), "A.IMX");
    std::strcpy(reinterpret_cast<char*>(gUpdateFileNameList[1]), "B.IMX");
    // The third slot is filled to its full size with no terminator; the screen is expected to show
    // exactly USB_FILE_NAME_BYTES characters of it.
    std::memset(gUpdateFileNameList[2], 'N', USB_FILE_NAME_BYTES); // a full slot without its end
    const struct {
        uint32_t start, max;
        E_FileNameTypes type;
        int right, left; // right arrow: toward the first name; left: toward the last
        uint32_t index;
        std::string shown;
    } cases[] = {
        {2, 2, FILE_NAME_TYPE_IMAGE, 0, 0, 2, std::string(USB_FILE_NAME_BYTES, 'N')},
        {2, 2, FILE_NAME_TYPE_IMAGE, 1, 0, 1, "B.IMX"},
        {2, 2, FILE_NAME_TYPE_IMAGE, 5, 0, 0, "A.IMX"}, // stops at the first
        {0, 2, FILE_NAME_TYPE_IMAGE, 0, 5, 2, std::string(USB_FILE_NAME_BYTES, 'N')},
        {7, 2, FILE_NAME_TYPE_IMAGE, 0, 0, 2, std::string(USB_FILE_NAME_BYTES, 'N')}, // start clamped
        {40, 40, FILE_NAME_TYPE_IMAGE, 0, 0, USB_UPDATE_FILE_SLOTS - 1, ""},          // inside the list
        {0, 2, static_cast<E_FileNameTypes>(1), 0, 0, 0, "File Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " max " + std::to_string(c.max));
        newSelectFileScreen(ALL_ACCESS, GX_STRING_ID_T_UPD_FIRMWARE, gx_widget_of(&MainScreen), left_button,
                            GX_PIXELMAP_ID_T_BT_CANCEL, right_button, GX_PIXELMAP_ID_T_BT_ARRFWD,
                            GX_STRING_ID_T_SELECTUPDATEFIL, "", 0, "", 0, "", c.start, c.max, c.type);
        ASSERT_EQ(shown_name(), "SelectFileScreen");
        click(IDB_SELECT_FILE_INCVAL_BTN, c.right);
        click(IDB_SELECT_FILE_DECVAL_BTN, c.left);
        // A start beyond the highest index is expected to clamp to it, and a highest index of 40
        // to stop at the last slot, USB_UPDATE_FILE_SLOTS - 1, whose name is empty.
        EXPECT_EQ(S_SelectFile.uintCurrentIndex, c.index);
        // A file type of 1 is expected to show "File Not Found" instead of a name.
        EXPECT_EQ(text_of(&SelectFileScreen.SelectFileScreen_SelectFile_Name_Prompt), c.shown);
    }
}

// ----- date/time picker -----

struct PickerShown {
    std::string month, day, year, hour, minute;
    // The defaulted comparison lets EXPECT_EQ compare all five texts at once.
    bool operator==(const PickerShown&) const = default;
};

PickerShown pickerShown() {
    DATETIMEPICKERSCREEN_CONTROL_BLOCK& s = DateTimePickerScreen;
    return {text_of(&s.DateTimePickerScreen_EditMonthPrompt), text_of(&s.DateTimePickerScreen_EditDayPrompt),
            text_of(&s.DateTimePickerScreen_EditYearPrompt), text_of(&s.DateTimePickerScreen_EditHourPrompt),
            text_of(&s.DateTimePickerScreen_EditMinutePrompt)};
}

// Lets gtest print a failed comparison as a date and time rather than as bytes.
std::ostream& operator<<(std::ostream& os, const PickerShown& p) {
    return os << p.month << " " << p.day << " " << p.year << " " << p.hour << ":" << p.minute;
}

// The month fields are tm_mon values counted from 0, so 6 is July; the cases expect the day cut to
// the month's length and the year held to 2017 to 2098.
TEST_F(EntryScreens, ThePickerOffersOnlyDatesTheClockAcceptsAndWritesThemBackOnEnter) {
    const struct {
        int year, mon, mday, hour, min;
        std::vector<USHORT> buttons;
        PickerShown shown;
    } cases[] = {
        {2026, 6, 15, 8, 5, {}, {"Jul", "15", "2026", " 8", " 5"}},
        {2026, 1, 31, 8, 5, {}, {"Feb", "28", "2026", " 8", " 5"}}, // 31 February
        {2015, 0, 1, 0, 0, {}, {"Jan", " 1", "2017", " 0", " 0"}},  // before the clock's first year
        {2150, 11, 31, 23, 59, {}, {"Dec", "31", "2098", "23", "59"}},
        {2098,
         11,
         31,
         23,
         59,
         {IDC_BTN_SET_YEAR_PLUS, IDC_BTN_SET_MONTH_PLUS, IDC_BTN_SET_DAY_PLUS, IDC_BTN_SET_HOUR_PLUS,
          IDC_BTN_SET_MINUTE_PLUS},
         {"Dec", "31", "2098", "23", "59"}}, // every plus at its limit
        {2017,
         0,
         1,
         0,
         0,
         {IDC_BTN_SET_YEAR_MINUS, IDC_BTN_SET_MONTH_MINUS, IDC_BTN_SET_DAY_MINUS, IDC_BTN_SET_HOUR_MINUS,
          IDC_BTN_SET_MINUTE_MINUS},
         {"Jan", " 1", "2017", " 0", " 0"}}, // every minus at its limit
        {2026, 2, 31, 8, 5, {IDC_BTN_SET_MONTH_PLUS}, {"Apr", "30", "2026", " 8", " 5"}},
        {2028, 1, 29, 8, 5, {IDC_BTN_SET_YEAR_PLUS}, {"Feb", "28", "2029", " 8", " 5"}},
    };
    for (const auto& c : cases) {
        tm record = {};
        record.tm_year = c.year - 1900;
        record.tm_mon = c.mon;
        record.tm_mday = c.mday;
        record.tm_hour = c.hour;
        record.tm_min = c.min;
        // The seconds are set to 42 so the last check can show that enter leaves them as they
        // were.
        record.tm_sec = 42;
        // A byte-for-byte copy to show that cancel leaves the caller's record unchanged.
        const tm before = record;
        // The trace shows the month counted from 1, as it reads.
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.mon + 1) + "-" + std::to_string(c.mday));
        newDateTimePickerScreen(ALL_ACCESS, GX_STRING_ID_T_SYS_DATE_TIME, gx_widget_of(&MainScreen),
                                left_button, GX_PIXELMAP_ID_T_BT_CANCEL, right_button,
                                GX_PIXELMAP_ID_T_BT_CHECKMARK, GX_STRING_ID_T_SETDATE_TIME, "", &record);
        ASSERT_EQ(shown_name(), "DateTimePickerScreen");
        for (USHORT b : c.buttons) {
            // In the last two cases the month or year step is expected to cut the day: 31 March
            // becomes 30 April, and 29 February 2028 becomes 28 February 2029.
            click(b);
        }
        EXPECT_EQ(pickerShown(), c.shown);
        // Cancel leaves the record; enter writes the fields shown, seconds untouched.
        click(IDC_DTPS_TASK_BTN_0);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof(tm)), 0) << "cancel changed the caller's record";
        click(IDC_DTPS_TASK_BTN_9);
        char written[32];
        // The same widths as the prompts, so a day of 1 reads " 1" and both can be compared as
        // text.
        std::snprintf(written, sizeof(written), "%2d %4d %2d %2d", record.tm_mday, record.tm_year + 1900,
                      record.tm_hour, record.tm_min);
        EXPECT_EQ(std::string(written),
                  c.shown.day + " " + c.shown.year + " " + c.shown.hour + " " + c.shown.minute);
        // The month is checked through monthStrings indexed by tm_mon, the table that gives the
        // month texts shown.
        EXPECT_STREQ(monthStrings[record.tm_mon], c.shown.month.c_str());
        EXPECT_EQ(record.tm_sec, 42);
    }
}

} // namespace
