// The resource tables of the display's one theme and one language. Texts are UTF-8; a carriage
// return breaks the line of a multi-line widget.
#include "ui/tables/TLQ_Gui_resources.h"

// Colour table of the theme, indexed by the GX_COLOR_ID_* value written beside each entry, so
// entry order must match those ids. Inserting or removing one line shifts every later id onto its
// neighbour's colour. The array is sized by DISP_1_COLOR_TABLE_SIZE. If that size is larger than
// the number of initialisers, C++ aggregate initialisation fills the remaining slots with zero.
// One value may serve several ids: 0x7BEF is used for widget fill, scroll button, disabled fill
// and read-only fill, so changing one of them leaves the others as they are. The theme at
// disp_1_theme_1 points here and passes the same size constant.
const GX_COLOR disp_1_theme_1_color_table[DISP_1_COLOR_TABLE_SIZE] = {
    0x0000, // GX_COLOR_ID_CANVAS
    0x7BEF, // GX_COLOR_ID_WIDGET_FILL
    0xE71C, // GX_COLOR_ID_WINDOW_FILL
    0x9CCE, // GX_COLOR_ID_DEFAULT_BORDER
    0x74D5, // GX_COLOR_ID_WINDOW_BORDER
    0x0000, // GX_COLOR_ID_TEXT
    0xFFFF, // GX_COLOR_ID_SELECTED_TEXT
    0x0017, // GX_COLOR_ID_SELECTED_FILL
    0x8410, // GX_COLOR_ID_SHADOW
    0xDEDB, // GX_COLOR_ID_SHINE
    0xE60C, // GX_COLOR_ID_BTN_BORDER
    0xFFDC, // GX_COLOR_ID_BTN_UPPER
    0xFF76, // GX_COLOR_ID_BTN_LOWER
    0x0000, // GX_COLOR_ID_BTN_TEXT
    0xBDD7, // GX_COLOR_ID_SCROLL_FILL
    0x7BEF, // GX_COLOR_ID_SCROLL_BUTTON
    0xFFFF, // GX_COLOR_ID_TEXT_INPUT_TEXT
    0xE71C, // GX_COLOR_ID_TEXT_INPUT_FILL
    0x0000, // GX_COLOR_ID_SLIDER_TICK
    0xC618, // GX_COLOR_ID_SLIDER_GROOVE_TOP
    0xFFFF, // GX_COLOR_ID_SLIDER_GROOVE_BOTTOM
    0x0000, // GX_COLOR_ID_SLIDER_NEEDLE_OUTLINE
    0x8410, // GX_COLOR_ID_SLIDER_NEEDLE_FILL
    0xC618, // GX_COLOR_ID_SLIDER_NEEDLE_LINE1
    0xE60C, // GX_COLOR_ID_SLIDER_NEEDLE_LINE2
    0xA514, // GX_COLOR_ID_DISABLED_TEXT
    0x7BEF, // GX_COLOR_ID_DISABLED_FILL
    0xFFFF, // GX_COLOR_ID_READONLY_TEXT
    0x7BEF, // GX_COLOR_ID_READONLY_FILL
    0x057D, // GX_COLOR_ID_A_KRV_LIGHT_BLUE
    0x03D7, // GX_COLOR_ID_A_KRV_DARK_BLUE
    0xCE79, // GX_COLOR_ID_A_KRV_LIGHT_GREY
    0x73CF, // GX_COLOR_ID_A_KRV_DARK_GREY
    0xF79E, // GX_COLOR_ID_A_KRV_WHITE
    0x0000, // GX_COLOR_ID_A_KRV_BLACK
    0xFE20, // GX_COLOR_ID_A_KRV_YELLOW
    0xF800, // GX_COLOR_ID_A_KRV_RED
    0x000C, // GX_COLOR_ID_A_KRV_BACKGROUND_BLUE
    0x2444, // GX_COLOR_ID_A_KRV_GREEN
    0xFFFF, // GX_COLOR_ID_A_KRV_WHITE1
};

// Font table of the theme, indexed by GX_FONT_ID_* in the order given by the trailing comments.
// The first four ids (default, button, prompt and text input) all share the GUIX system font
// _gx_system_font_8bpp. The remaining six ids each point at their own THEME_1_NS_* font object,
// declared through the included header. Like the colour table, entries are matched to ids only by
// position, so a new font id needs its entry in the same slot. Both the array and its elements are
// const, so the table cannot be changed at run time.
const GX_FONT* const disp_1_theme_1_font_table[DISP_1_FONT_TABLE_SIZE] = {
    &_gx_system_font_8bpp, // GX_FONT_ID_DEFAULT
    &_gx_system_font_8bpp, // GX_FONT_ID_BUTTON
    &_gx_system_font_8bpp, // GX_FONT_ID_PROMPT
    &_gx_system_font_8bpp, // GX_FONT_ID_TEXT_INPUT
    &THEME_1_NS_REG_120,   // GX_FONT_ID_NS_REG_120
    &THEME_1_NS_BOLD_36,   // GX_FONT_ID_NS_BOLD_36
    &THEME_1_NS_BOLD_40,   // GX_FONT_ID_NS_BOLD_40
    &THEME_1_NS_BOLD_24,   // GX_FONT_ID_NS_BOLD_24
    &THEME_1_NS_BOLD_30,   // GX_FONT_ID_NS_BOLD_30
    &THEME_1_NS_BOLD_50,   // GX_FONT_ID_NS_BOLD_50
};

// The single theme is built by positional aggregate initialisation, so each value lands in the
// GX_THEME member at the same position. The members, in order, are: colour table and count, font
// table and count, pixelmap table and count, palette pointer and count, then the vertical and
// horizontal scroll bar styles. Each count is the same DISP_1_*_SIZE constant that sizes its
// array, which keeps every lookup inside its table. The palette pair is null and zero, so no
// palette is handed to the display.
const GX_THEME disp_1_theme_1 = {
    disp_1_theme_1_color_table,
    DISP_1_COLOR_TABLE_SIZE,
    disp_1_theme_1_font_table,
    DISP_1_FONT_TABLE_SIZE,
    disp_1_theme_1_pixelmap_table,
    DISP_1_PIXELMAP_TABLE_SIZE,
    nullptr,
    0,          // no palette
    0x01060000, // vertical scroll bar style
    0x02060000, // horizontal scroll bar style
};

// Table of the display's themes, holding only disp_1_theme_1, so theme index 0 is the only valid
// choice. The array length comes from DISP_1_THEME_TABLE_SIZE. If that constant is ever more than
// one, the extra slots are zero-filled null pointers, and selecting one of those indices would
// give no theme.
const GX_THEME* const disp_1_theme_table[DISP_1_THEME_TABLE_SIZE] = {&disp_1_theme_1};

// English string table, indexed by string id. The number in each trailing comment is the index,
// and the name after it is the id that reads that slot, so order is the contract. Each GX_STRING
// pairs the text with its length in UTF-8 bytes, without the terminating zero. Editing a text
// therefore means recounting its bytes. For example, "Temperature \xC2\xB0" "C" is 12 ASCII bytes
// plus the two-byte degree sign plus "C", giving the stored 15. The literal is split after \xB0
// because C++ hex escapes take every following hex digit, and "\xB0C" would become a single,
// different escape. A doubled backslash, as in "text_view\\nhello", is two printable characters,
// not a line break, giving 9 + 2 + 5 = 16. A real line break is written as "\r", one byte, as in
// "multi\rline\rbutton" = 17. Repeated texts such as "Disabled" at 264, 271 and 272 are separate
// entries, so editing one leaves the other ids unchanged.
const GX_STRING disp_1_English_string_table[DISP_1_STRING_TABLE_SIZE] = {
    {"", 0},                                // 0
    {"May", 3},                             // 1 T_MAY
    {"Minute", 6},                          // 2 T_MINUTE
    {"Minutes Before Alarm", 20},           // 3 T_MINUTESBEFOREAL
    {"Minutes Before Deviation Alarm", 30}, // 4 T_MINUTESBEFOREDE
    {"Month", 5},                           // 5 T_MONTH
    {"Other", 5},                           // 6 T_OTHER
    {"Reset to Factory", 16},               // 7 T_RSET_TO_FCTRY
    {"Save", 4},                            // 8 T_SAVE
    {"Save File", 9},                       // 9 T_SAVEFILE
    {"See Version", 11},                    // 10 T_SEEVERSION
    {"Select Update File", 18},             // 11 T_SELECTUPDATEFIL
    {"Service Functions", 17},              // 12 T_SVCFUNCTIONS
    {"Set", 3},                             // 13 T_SET
    {"Set Clock Calibration", 21},          // 14 T_SETCLOCKCALIBRA
    {"Set Date & Time", 15},                // 15 T_SETDATE_TIME
    {"Setpoint", 8},                        // 16 T_SETPOINT
    {"Settings", 8},                        // 17 T_SETTINGS
    {"Space", 5},                           // 18 T_SPACE
    {"Special Functions", 17},              // 19 T_SPECIALFUNCTION
    {"Start Data Log", 14},                 // 20 T_STARTDATALOG
    {"Subtract Time", 13},                  // 21 T_SUBTRACTTIME
    {"Temperature", 11},                    // 22 T_TEMPERATURE
    {"Temperature Settings", 20},           // 23 T_TEMPERATURESETT
    {"To USB", 6},                          // 24 T_TOUSB
    {"Update", 6},                          // 25 T_UPDATE
    {"Update Firmware", 15},                // 26 T_UPDATEFIRMWARE
    {"Update Software", 15},                // 27 T_UPDATESOFTWARE
    {"Warning", 7},                         // 28 T_WARNING
    {"Year", 4},                            // 29 T_YEAR
    {"Yes", 3},                             // 30 T_YES
    {"\xC2\xB0"
     "C",
     3},                                                                       // 31 U_DEGC
    {"CLR", 3},                                                                // 32 U_CLR
    {"DIFF", 4},                                                               // 33 U_DIFF
    {"GPS", 3},                                                                // 34 U_GPS
    {"OK", 2},                                                                 // 35 U_OK
    {"RTC", 3},                                                                // 36 U_RTC
    {"YES", 3},                                                                // 37 U_YES
    {"Alarm +/- % of setpoint", 23},                                           // 38 S_ALARMPCTOFSETPO
    {"Door settings", 13},                                                     // 39 S_DOORSETTINGS
    {"Factory settings", 16},                                                  // 40 S_FACTORYSETTINGS
    {"Humidity settings", 17},                                                 // 41 S_HUMIDITYSETTING
    {"Lock door", 9},                                                          // 42 S_LOCKDOOR
    {"Minutes before alarm", 20},                                              // 43 S_MINUTESBEFOREAL
    {"No", 2},                                                                 // 44 S_NO
    {"Select seconds to adjust per day. Choose to add or subtract time.", 65}, // 45 S_SELECTSECONDSTO
    {"Start logging", 13},                                                     // 46 S_STARTLOGGING
    {"Temperature \xC2\xB0"
     "C",
     15},                                                     // 47 S_TEMPERATUREDEGC
    {"Temperature setpoint", 20},                             // 48 S_TEMPERATURESETP
    {"Temperature settings", 20},                             // 49 S_TEMPERATURESETT
    {"Update software", 15},                                  // 50 S_UPDATESOFTWARE
    {"About", 5},                                             // 51 T_ABOUT
    {"Add Time", 8},                                          // 52 T_ADDTIME
    {"Adjust", 6},                                            // 53 T_ADJUST
    {"Adjust Temperature", 18},                               // 54 T_ADJUSTTEMPERATU
    {"Alarm", 5},                                             // 55 T_ALARM
    {"Alarm Enabled", 13},                                    // 56 T_ALARMENABLED
    {"Calibrate", 9},                                         // 57 T_CALIBRATE
    {"Cancel", 6},                                            // 58 T_CANCEL
    {"Cool", 4},                                              // 59 T_COOL
    {"Copy Data Log", 13},                                    // 60 T_COPYDATALOG
    {"Copy Logs To USB", 16},                                 // 61 T_COPYLOGSTOUSB
    {"Copy To USB", 11},                                      // 62 T_COPYTOUSB
    {"Day", 3},                                               // 63 T_DAY
    {"Degrees \xC2\xB1 Setpoint To Trigger Alarm", 36},       // 64 T_DEGREESSETPOINT
    {"Del", 3},                                               // 65 T_DEL
    {"Deviation Alarm", 15},                                  // 66 T_DEVIATIONALARM
    {"Deviation Alarm Enabled", 23},                          // 67 T_DEVIATIONALARME
    {"Door Open", 9},                                         // 68 T_DOOROPEN
    {"Door Temp Offset", 16},                                 // 69 T_DOORTEMPOFFSET
    {"End Data Log", 12},                                     // 70 T_ENDDATALOG
    {"Enter", 5},                                             // 71 T_ENTER
    {"Export To USB", 13},                                    // 72 T_EXPORTTOUSB
    {"Factory Settings", 16},                                 // 73 T_FACTORYSETTINGS
    {"Temperature Graph Legend", 24},                         // 74 T_GRAPHLEGEND
    {"Hour", 4},                                              // 75 T_HOUR
    {"Humidity", 8},                                          // 76 T_HUMIDITY
    {"Loading Graph Data", 18},                               // 77 T_LOADINGGRAPHDAT
    {"0", 1},                                                 // 78 C__0
    {"1", 1},                                                 // 79 C__1
    {"2", 1},                                                 // 80 C__2
    {"3", 1},                                                 // 81 C__3
    {"4", 1},                                                 // 82 C__4
    {"5", 1},                                                 // 83 C__5
    {"6", 1},                                                 // 84 C__6
    {"7", 1},                                                 // 85 C__7
    {"8", 1},                                                 // 86 C__8
    {"9", 1},                                                 // 87 C__9
    {"A", 1},                                                 // 88 C__A
    {"B", 1},                                                 // 89 C__B
    {"C", 1},                                                 // 90 C__C
    {"D", 1},                                                 // 91 C__D
    {"E", 1},                                                 // 92 C__E
    {"F", 1},                                                 // 93 C__F
    {"G", 1},                                                 // 94 C__G
    {"H", 1},                                                 // 95 C__H
    {"I", 1},                                                 // 96 C__I
    {"J", 1},                                                 // 97 C__J
    {"K", 1},                                                 // 98 C__K
    {"L", 1},                                                 // 99 C__L
    {"M", 1},                                                 // 100 C__M
    {"N", 1},                                                 // 101 C__N
    {"O", 1},                                                 // 102 C__O
    {"P", 1},                                                 // 103 C__P
    {"Q", 1},                                                 // 104 C__Q
    {"R", 1},                                                 // 105 C__R
    {"S", 1},                                                 // 106 C__S
    {"T", 1},                                                 // 107 C__T
    {"U", 1},                                                 // 108 C__U
    {"V", 1},                                                 // 109 C__V
    {"W", 1},                                                 // 110 C__W
    {"X", 1},                                                 // 111 C__X
    {"Y", 1},                                                 // 112 C__Y
    {"Z", 1},                                                 // 113 C__Z
    {"prompt", 6},                                            // 114 STRING_1
    {"Hello World !!!", 15},                                  // 115 STRING_2
    {"Splash !!!", 10},                                       // 116 STRING_3
    {"", 0},                                                  // 117 STRING_4
    {" 0.0", 4},                                              // 118 STRING_5
    {"text_view", 9},                                         // 119 STRING_6
    {"text_view\\nhello", 16},                                // 120 STRING_7
    {"text_viewhello", 14},                                   // 121 STRING_8
    {"hello", 5},                                             // 122 STRING_9
    {"0.0", 3},                                               // 123 STRING_10
    {"button", 6},                                            // 124 STRING_11
    {"Temperature", 11},                                      // 125 STRING_12
    {"multi line button", 17},                                // 126 STRING_13
    {"multi\\rline2", 12},                                    // 127 STRING_15
    {"CO2 Setup", 9},                                         // 128 STRING_16
    {"Decontaminate", 13},                                    // 129 STRING_17
    {"Start logging", 13},                                    // 130 STRING_18
    {"Lock door", 9},                                         // 131 STRING_19
    {"Other", 5},                                             // 132 STRING_20
    {"Temperature \\r settings", 23},                         // 133 STRING_21
    {"Temperature /r settings", 23},                          // 134 STRING_22
    {"Temperature settings", 20},                             // 135 STRING_23
    {"Humidity settings", 17},                                // 136 STRING_24
    {"O_2 settings", 12},                                     // 137 STRING_25
    {"O2 settings", 11},                                      // 138 STRING_26
    {"CO2 settings", 12},                                     // 139 STRING_27
    {"Door settings", 13},                                    // 140 STRING_28
    {"Set data & time", 15},                                  // 141 STRING_29
    {"Set date & time", 15},                                  // 142 STRING_30
    {"Factor settings", 15},                                  // 143 STRING_31
    {"Temperature Settings", 20},                             // 144 STRING_32
    {"YES", 3},                                               // 145 STRING_33
    {"Set point", 9},                                         // 146 STRING_34
    {"Set point >", 11},                                      // 147 STRING_35
    {"Alarm +/- % of set point", 24},                         // 148 STRING_36
    {"Minutes before alarm", 20},                             // 149 STRING_37
    {"Alarm enabled", 13},                                    // 150 STRING_38
    {"settings", 8},                                          // 151 STRING_39
    {"Humidity", 8},                                          // 152 STRING_40
    {"Factory settings", 16},                                 // 153 STRING_41
    {"Temperature set point", 21},                            // 154 STRING_42
    {"This is intended to be an instructional message.", 48}, // 155 STRING_43
    {"Please use wisely.", 18},                               // 156 STRING_44
    {"Yes", 3},                                               // 157 STRING_45
    {"No", 2},                                                // 158 STRING_46
    {"OK", 2},                                                // 159 STRING_47
    {"\xC2\xB0"
     "C",
     3},                                      // 160 STRING_48
    {"Alarm +/- degrees from set point", 32}, // 161 STRING_49
    {"C", 1},                                 // 162 STRING_50
    {"Update", 6},                            // 163 STRING_51
    {"Factory Settings", 16},                 // 164 STRING_52
    {"Reset to Factory", 16},                 // 165 STRING_53
    {"Save File", 9},                         // 166 STRING_54
    {"Select Update File", 18},               // 167 STRING_55
    {"imagefile.imx", 13},                    // 168 IMAGEFILE
    {"Rest to Factory", 15},                  // 169 STRING_57
    {"L", 1},                                 // 170 STRING_58
    {"R", 1},                                 // 171 STRING_59
    {"Special Functions", 17},                // 172 STRING_60
    {"See Version", 11},                      // 173 STRING_61
    {"Update software", 15},                  // 174 STRING_62
    {"Update Software", 15},                  // 175 STRING_63
    {"Door 180.2", 10},                       // 176 STRING_64
    {"Time 00:00:00", 13},                    // 177 STRING_65
    {"Rail 180.2", 10},                       // 178 STRING_66
    {"Cool", 4},                              // 179 STRING_67
    {" Decon", 6},                            // 180 STRING_68
    {"Decon", 5},                             // 181 STRING_69
    {"12", 2},                                // 182 STRING_70
    {"22", 2},                                // 183 STRING_71
    {"17", 2},                                // 184 STRING_72
    {"21", 2},                                // 185 STRING_73
    {"59", 2},                                // 186 STRING_74
    {"Month", 5},                             // 187 STRING_75
    {"Day", 3},                               // 188 STRING_76
    {"Year", 4},                              // 189 STRING_77
    {"Hour", 4},                              // 190 STRING_78
    {"Minute", 6},                            // 191 STRING_79
    {"+", 1},                                 // 192 STRING_80
    {"-", 1},                                 // 193 STRING_81
    {"Save", 4},                              // 194 STRING_82
    {"Cancel", 6},                            // 195 STRING_83
    {"Door Temp Offset", 16},                 // 196 STRING_84
    {"Rail Temp Offset", 16},                 // 197 STRING_85
    {"Q", 1},                                 // 198 STRING_86
    {"1", 1},                                 // 199 STRING_87
    {"2", 1},                                 // 200 STRING_88
    {"3", 1},                                 // 201 STRING_89
    {"4", 1},                                 // 202 STRING_90
    {"5", 1},                                 // 203 STRING_91
    {"6", 1},                                 // 204 STRING_92
    {"7", 1},                                 // 205 STRING_93
    {"8", 1},                                 // 206 STRING_94
    {"9", 1},                                 // 207 STRING_95
    {"0", 1},                                 // 208 STRING_96
    {"W", 1},                                 // 209 STRING_97
    {"E", 1},                                 // 210 STRING_98
    {"T", 1},                                 // 211 STRING_99
    {"Y", 1},                                 // 212 STRING_100
    {"U", 1},                                 // 213 STRING_101
    {"I", 1},                                 // 214 STRING_102
    {"O", 1},                                 // 215 STRING_103
    {"A", 1},                                 // 216 STRING_104
    {"S", 1},                                 // 217 STRING_105
    {"D", 1},                                 // 218 STRING_106
    {"F", 1},                                 // 219 STRING_107
    {"G", 1},                                 // 220 STRING_108
    {"H", 1},                                 // 221 STRING_109
    {"J", 1},                                 // 222 STRING_110
    {"K", 1},                                 // 223 STRING_111
    {"Z", 1},                                 // 224 STRING_112
    {"X", 1},                                 // 225 STRING_113
    {"V", 1},                                 // 226 STRING_114
    {"B", 1},                                 // 227 STRING_115
    {"N", 1},                                 // 228 STRING_116
    {"M", 1},                                 // 229 STRING_117
    {"Enter", 5},                             // 230 STRING_118
    {"P", 1},                                 // 231 STRING_119
    {"<X", 2},                                // 232 STRING_120
    {"Del", 3},                               // 233 STRING_121
    {"&", 1},                                 // 234 C_AMPERSAND
    {"!", 1},                                 // 235 C_BANG
    {"^", 1},                                 // 236 C_CARET
    {">", 1},                                 // 237 C_GREATERTHAN
    {"#", 1},                                 // 238 C_HASH
    {"-", 1},                                 // 239 C_HYPHEN
    {"<", 1},                                 // 240 C_LESSTHAN
    {"(", 1},                                 // 241 C_PAREN_L
    {")", 1},                                 // 242 C_PAREN_R
    {"%", 1},                                 // 243 C_PERCENT
    {".", 1},                                 // 244 C_PERIOD
    {"~", 1},                                 // 245 C_TILDE
    {"_", 1},                                 // 246 C_UNDERSCORE
    {"Temperature Graph(\xC2\xB0"
     "C)",
     22},                                                                       // 247 T_DATA_LOGC
    {"TLQ14-2", 7},                                                             // 248 U_TLQ14_2
    {"Enter code", 10},                                                         // 249 T_ENTER_CODE
    {"Date & Time", 11},                                                        // 250 T_DATEANDTIME
    {"Calibration", 11},                                                        // 251 STRING_123
    {"Export Log Data", 15},                                                    // 252 T_EXPORT_LOG
    {"Temperature Control", 19},                                                // 253 T_TEMP_CONTROL
    {"Settings and Functions", 22},                                             // 254 T_SETTINGSFUNCT
    {"multi\rline\rbutton", 17},                                                // 255 STRING_122
    {"Change Setpoint", 15},                                                    // 256 T_CHANGE_SETPOINT
    {"multi\rline\rbutton", 17},                                                // 257 STRING_124
    {"Temperature\rControl", 19},                                               // 258 T_TEMP_R_CTRL
    {"37.0", 4},                                                                // 259 N_37_0
    {"Jan", 3},                                                                 // 260 M_JAN
    {"--.-", 4},                                                                // 261 N_TEMP_INIT
    {"multi\rline\rbutton", 17},                                                // 262 STRING_126
    {"Manufactured by Rizodoz\rContact your local service representative", 65}, // 263 S_MFG_BY
    {"Disabled", 8},                                                            // 264 T_DISABLED
    {"Model Number :\rPart ID :\rSerial Number :\rFirmware Version :\rAssembly :\rLog Storage :",
     84},                                                                 // 265 S_MOD_PART_LBL
    {"TLQ14-2\rTLQ14-2\r00000000\r00-05-00\r3920447\rSD card ready", 55}, // 266 S_MOD_PART_DATA
    {"Temperature Alarm", 17},                                            // 267 T_TEMP_ALARM
    {"Status", 6},                                                        // 268 T_STATUS_R
    {"Main Chamber 'D' Value", 22},                                       // 269 T_MAIN_CHBR_D_VAL
    {"Enabled", 7},                                                       // 270 T_ENABLED
    {"Disabled", 8},                                                      // 271 STRING_127
    {"Disabled", 8},                                                      // 272 STRING_129
    {"Delay in Minutes", 16},                                             // 273 T_DELAY_IN_MIN
    {"Minimum Threshold", 17},                                            // 274 T_MINIMUM_THRESH
    {"Maximum Threshold", 17},                                            // 275 T_MAXIMUM_THRESH
    {"--- ERROR ---\rData Out Of Range\rNot Enough Records.\r******\rPlease attempt again and pause on \rthe "
     "Home screen for at least 5 seconds \rbefore touching the Graph button.",
     167},                                 // 276 T_ERR_OOR_NOREC
    {"20.0", 4},                           // 277 U_DASHDOTDASH
    {"+", 1},                              // 278 C_PLUS
    {"n", 1},                              // 279 STRING_131
    {"", 0},                               // 280 STRING_132
    {"Query", 5},                          // 281 T_QUERY
    {"", 0},                               // 282 U_BLANK
    {"Calibrate Temperature", 21},         // 283 T_CALIBRATE_TEMP
    {"Return to main screen.", 22},        // 284 S_RETURN_MAIN
    {"Return to Temperature Control", 29}, // 285 T_RET_TEMP_CTRL
    {"\r***Important***\r\rRefer to the instructions in the user manual. \r\rImproper calibration will cause "
     "this unit to measure inaccurately.",
     132},                                 // 286 S_CAL_IMPORTANT
    {"Reference\rValue", 15},              // 287 T_REF_R_VALUE
    {"System Date & Time", 18},            // 288 T_SYS_DATE_TIME
    {"Ending Date & Time", 18},            // 289 S_ENDING_DATE_RNG
    {"Starting Date & Time\r", 21},        // 290 S_START_DATE_RNG
    {"Part ID", 7},                        // 291 T_PART_ID
    {"Enter Part ID for this device", 29}, // 292 T_ENTER_PARTID
    {"Export Log Filename", 19},           // 293 T_XLOG_FILENAME
    {"\rTo avoid issues after \rupdating the firmware. \r\rPlease perform a factory reset.\rService code 504",
     97},                                                                         // 294 S_DO_FACT_RESET
    {"\r\r\rNo USB Drive Found !", 23},                                           // 295 T_NO_USB_FOUND
    {"\r\rEnd Time Must Be\r\rAfter Start Time !", 38},                           // 296 T_END_AFTER_START
    {"\rSTART time must be at least \r\r5 minutes\r\rbefore the END time.", 62},  // 297 T_STRT_BEFRE_END
    {"\r\"Close Door\"\r\rThen continue to the next screen.", 48},                // 298 S_CLOSE_DOOR
    {"Calibrate Door", 14},                                                       // 299 T_CALIBRATE_DOOR
    {"Calibration Values Door 2", 25},                                            // 300 T_CAL_VAL_DOOR_2
    {"--- RANGE ERROR ---", 19},                                                  // 301 U_RANGE_ERR
    {"--- SAVED ---", 13},                                                        // 302 U_SAVED
    {"Calibration Values Door 1", 25},                                            // 303 T_CAL_VAL_DOOR_1
    {"\rOpen Door 1\r\rMinimum 5 Inches Then\r\rContinue To Next Screen", 60},    // 304 T_DOOR1_5_INCHES
    {"\rOpen Door 2\r\rMinimum 5 Inches Then\r\rContinue To Next Screen\r", 61},  // 305 T_DOOR2_5_INCHES
    {"Service Function", 16},                                                     // 306 T_SVC_FUNCTION
    {"Main Chamber 'P' Value", 22},                                               // 307 T_MAIN_CHBR_P_VAL
    {"Main Chamber 'I' Value", 22},                                               // 308 T_MAIN_CHBR_I_VAL
    {"'i' Seconds Delay After Door Close", 34},                                   // 309 T_I_SECDLYDRCLSED
    {"Enter Serial Number", 19},                                                  // 310 T_ENTER_SN
    {"New Passcode, 0=No Passcode Required", 36},                                 // 311 T_NEW_PASSCODE
    {"Enter Passcode To Change Setting", 32},                                     // 312 T_PSSCDE_CHGN_SET
    {"Enter Passcode To  Export Log Data", 34},                                   // 313 T_PASSCODE_XLOG
    {"Enter Passcode To Update Firmware", 33},                                    // 314 T_PSSCDE_FRMWR
    {"Enter Passcode To Use Service Functions", 39},                              // 315 T_PSSCDE_SERV_FUN
    {"Enter Passcode To Adjust Temperature", 36},                                 // 316 T_PSSCDE_TEMP_CAL
    {"\rDoor 1 Switch Calibration", 26},                                          // 317 T_DOOR_SW1_CAL
    {"\rIf you continue, the firmware will be updated with the file below.", 67}, // 318 S_FW_UPDATE_MSG
    {"\r\r\r\rrfilename.xxx", 17},                                                // 319 STRING_128
    {"\rIf you continue we will update\rthe Part ID, as well.", 53},              // 320 U_UPD_PRTID_TOO
    {"Configure Unit", 14},                                                       // 321 T_CONFIGURE_UNIT
    {"Set Date & Time Offset\rafter choosing \"+\" (Add) or \"-\" (Subtract)\rfrom the time of the "
     "clock.\r\rHint: It is normally \"-\" (Subtract)\r",
     131},                   // 322 S_TM_OFFSET_CHICE
    {"Calibrate Clock", 15}, // 323 T_CALIBRATE_CLOCK
    {"Load Wave Files", 15}, // 324 T_LOAD_WAVE_FILES
    {"\r\rPlease confirm that you want to load \r\".wav\"\r files from the USB stick.",
     73},                  // 325 S_WAV_CONFIRM
    {"Record Tuning", 13}, // 326 T_RECORD_TUNING
    {"\rConfirm to Record PID Tuning Values\r\rDate Should Be Set\r\rFile = 'Tuning Date'",
     78},                                                          // 327 S_REC_TUNE_CNFRM
    {"\rConfirm to \r\rCANCEL\r\rRecord PID Tuning Values\r", 47}, // 328 S_RC_TE_CNL_CNFRM
    {"Backup Firmware", 15},                                       // 329 T_BACKUP_FIRMWARE
    {"Backup firmware to USB", 22},                                // 330 S_FW_BACKUP_CNFRM
    {"Format SD Card", 14},                                        // 331 T_FRMT_SD_CARD
    {"\rErase All\r\rLog Records\r\rAnd Start Over?", 40},         // 332 S_FRMT_SD_CNFRM
    {"\rReference clock must be\rconnected to the \rdoor sensor before \rcontinuing with\rTime "
     "Calibration.\r",
     97},                  // 333 S_TIME_CAL_CNFRM
    {"Time Accuracy", 13}, // 334 T_TIME_ACCURACY
    {"Start RTC Time \rAccuracy Verification\r\r\r*** NOTE ***\rReference clock must be \rconnected to door "
     "sensor input.",
     109},                                                // 335 S_RTC_ACCTSTCNFRM
    {"Door Count", 10},                                   // 336 T_DOOR_CNT
    {"\r\r\rHow many doors does this unit have?", 38},    // 337 S_DOOR_CNT_QSTN
    {"\r\rDoor 2 Switch Calibration\r\rDoor Closed", 40}, // 338 S_DR_2_VAL_RES
    {"\rDoor 1 Switch Calibration\r\rDoor Closed", 39},   // 339 S_DR_1_VAL_RES
    {"", 0},                                              // 340 STRING_133
    {"RESET TO FACTORY DEFAULTS\r*** Warning *** \rRequires full configuration and calibration of this "
     "unit.\r \r*** Data logs will be preserved. *** ",
     140}, // 341 S_FCTRY_CNFRM
    {"\rMake door closed always?\r\rYes = Override door switch\r\rNo = Normal door operation",
     81},                                            // 342 S_DR_DSBLE_CNFRM
    {"Disable Door Alarm", 18},                      // 343 T_DISABLE_DR_ALRM
    {"\r\rManually adjust temperature offset?", 37}, // 344 S_TEMP_OFFSET_ADJ
    {"Current offset", 14},                          // 345 S_CURRENT_OFFSET
    {"SOFT FACTORY RESET\r\r*** Notice ***\rPreserves unit model, part id ,serial number, all calibrations, "
     "and datalog history.",
     119},                                                        // 346 S_SOFT_FAC_CNFRM
    {"\r\rStart Time Must Be\rBefore Current Time !", 42},        // 347 T_START_GT_CURRENT
    {"=", 1},                                                     // 348 C_EQUALS
    {"Step", 4},                                                  // 349 S_STEP
    {"***  SUCCESS ***", 16},                                     // 350 U_SUCCESS
    {"Updating Firmware\r--- DO NOT TURN POWER OFF ---\r\r", 49}, // 351 S_UPD_DONT_POW_OFF
    {"\r\rPerform a FACTORY RESET (Service Code 504)\rafter this update has finished.",
     76},                                                                  // 352 S_FACRST_AFTER_UPD
    {"Updating Firmware", 17},                                             // 353 T_UPD_FIRMWARE
    {"File Error 901", 14},                                                // 354 T_FE_901
    {"Other Error 902", 15},                                               // 355 T_OE_902
    {"--- ERROR---", 12},                                                  // 356 U_ERROR
    {"Format SD Drive", 15},                                               // 357 T_FORMAT_SD_DRIVE
    {"\rErasing Log Records\r\r--- DO NOT TURN POWER OFF ---", 51},        // 358 T_ERASE_SD_NO_OFF
    {"Erase Log Records", 17},                                             // 359 T_SD_ERASE_RECORDS
    {"SD Error 901", 12},                                                  // 360 T_SD_901
    {"Log Records Erased", 18},                                            // 361 T_SD_ERASED_RECORDS
    {"Saving Image To USB File", 24},                                      // 362 T_SAV_IMG_TO_USB
    {"Comms Failed 901", 16},                                              // 363 T_CO_901
    {"\r\rLoading New Wave files\r\rFrom USB Drive", 40},                  // 364 T_WAV_FROM_USB
    {"Load Waves", 10},                                                    // 365 T_LOAD_WAVE
    {"Loading Wave Files From USB", 27},                                   // 366 T_WAVE_FROM_USB
    {"Init Error 902", 14},                                                // 367 T_IE_902
    {"\rCopying Log Files\r\r--- DO NOT TURN POWER OFF ---\r\r", 51},      // 368 T_COPY_LG_DATA_NO_OFF
    {"Copying Log Data", 16},                                              // 369 T_CP_LG_DATA
    {"USB Error 902", 13},                                                 // 370 T_USB_902
    {"\r\r\rInvalid Code", 15},                                            // 371 T_INVALID_CODE
    {"\r\r\rInvalid File Name", 20},                                       // 372 T_INVALID_FILE_NAME
    {"\r\rNew Part ID Entered", 21},                                       // 373 T_NEW_PARTID_ENTERED
    {"\rValue Is Out Of Range !\r\rOr\r\rInput Error !", 43},              // 374 T_INPUT_ERROR
    {"\rThe entered access code \rwas invalid.\r\rPlease try again.", 57}, // 375 T_INVALID_PSSCDE
    {"\r\r\rCalibration value entered", 28},                               // 376 T_CAL_VAL_ENTERED
    {"\rTemperature offset changed", 27},                                  // 377 T_TEMP_OFFS_CHNGD
    {"--- ERROR ---\rGetting Log Data\rFrom SD Card\r***********************\rPlease make certain\rthe time "
     "is set correctly \rfor this unit.",
     129},                                                      // 378 T_ERR_XLOG_SD
    {"\r--- ERROR ---\r\rTimed Out\r\rGetting Log Data", 43},   // 379 T_ERR_TO_DATA
    {"Set Offset/Day", 14},                                     // 380 T_SET_OFFSET_DAY
    {"Set Date and Time after completing this action.", 47},    // 381 S_SET_DT_AFTER
    {"Change Model", 12},                                       // 382 T_CHNG_MDL
    {"Select Model Number", 19},                                // 383 T_SLCT_MDL_NMBR
    {"Temperature Offset", 18},                                 // 384 T_TMPRTR_OFFST
    {"Enter New Temperature Offset", 28},                       // 385 T_ENT_NW_TEMP_OFFST
    {"Set 4 ma output", 15},                                    // 386 S_SET_4MA_OUTPUT
    {"Calibrate 4ma", 13},                                      // 387 T_CAL_4MA_CRUMB
    {"Calibrate 20 ma", 15},                                    // 388 T_CRUMB_CAL_20MA
    {"Set 20 ma output", 16},                                   // 389 S_SET_20_MA_OUTPUT
    {"Operator Access Code", 20},                               // 390 T_OPER_ACCESS_CODE
    {"Please enter the OPERATOR access code to continue.", 50}, // 391 S_REQ_OPER_ACC_CODE
    {"Service Access Code", 19},                                // 392 T_SERV_ACCESS_CODE
    {"Please enter your SERVICE access code to continue.", 50}, // 393 S_REQ_SERV_ACC_CODE
    {"Factory Access Code", 19},                                // 394 T_FAC_ACCESS_CODE
    {"Please enter your FACTORY access code to continue.", 50}, // 395 S_REQ_FAC_ACC_CODE
    {"Set Temperature Alarm Parameters", 32},                   // 396 T_SET_TEMP_ALARM_PARAMS
    {" ", 1},                                                   // 397 STRING_4_1
    {" Temperature \xC2\xB0"
     "C",
     16},                                                                // 398 STRING_149
    {"\r\rDo not display time on \rthe Home Screen.", 42},               // 399 S_HOME_TIME_NONE
    {"\r\rShow time on Home Screen \rFormat\rMMM DD HH:MM AM", 50},      // 400 S_HOME_TIME_MMDDHHMMAM
    {"\r\rShow time on Home Screen \rFormat\rMMM DD HH:MM:SS", 50},      // 401 S_HOME_TIME_MMDDHHMMSS
    {"", 0},                                                             // 402 STRING_130
    {"\r\rShow time on Home Screen \rFormat\rDD MMM HH:MM AM", 50},      // 403 S_HOME_TIME_DDMMMHHMMAM
    {"FACTORY                        ACCESS", 37},                       // 404 U_ACCESS_FACTORY
    {"SECURE                        ACCESS", 36},                        // 405 U_ACCESS_OPERATOR
    {"SERVICE                        ACCESS", 37},                       // 406 U_ACCESS_SERVICE
    {"Diagnostics", 11},                                                 // 407 T_DIAGNOSTICS
    {"\r\rShow time on Home Screen \rFormat\rHH:MM AM", 43},             // 408 S_HOME_TIME_HHMM_AM
    {"\r\rShow time on Home Screen \rFormat\rMMM DD HH:MM 24-HOUR", 55}, // 409 S_HOME_TIME_MMM_DD_HHMM_24
    {"\r\rShow time on Home Screen \rFormat\rMMM DD HH:MM:SS 24-HOUR",
     58},                                                                // 410 S_HOME_TIME_MMM_DD_HHMMSS_24
    {"\r\rShow time on Home Screen \rFormat\rDD MMM HH:MM 24-HOUR", 55}, // 411 S_HOME_TIME_DDMMM_HHMM_24
    {"\r\rShow time on Home Screen \rFormat\rHH:MM 24-HOUR", 48},        // 412 S_HOME_TIME_HHMM_24
    {"1.0", 3},                                                          // 413 N_1_0
    {"Feb", 3},                                                          // 414 M_FEB
    {"Mar", 3},                                                          // 415 M_MAR
    {"Apr", 3},                                                          // 416 M_APR
    {"May", 3},                                                          // 417 M_MAY
    {"Jun", 3},                                                          // 418 M_JUN
    {"Jul", 3},                                                          // 419 M_JUL
    {"Aug", 3},                                                          // 420 M_AUG
    {"Sep", 3},                                                          // 421 M_SEP
    {"Oct", 3},                                                          // 422 M_OCT
    {"Nov", 3},                                                          // 423 M_NOV
    {"Dec", 3},                                                          // 424 M_DEC
    {"2021", 4},                                                         // 425 N_2021
    {"20.0", 4},                                                         // 426 N_20_0
    {"\r\rLoading Data...", 17},                                         // 427 LOADING_DATA
    {"\rThe Datalogger is busy \rpre-processing the log.\r\rPlease try again in 6 minutes.",
     80},                       // 428 DATALOG_WAIT_MSG
    {"Select Door Sensor", 18}, // 429 T_SELECT_DOOR_SENSOR
    {"Magnetic", 8},            // 430 T_DOOR_SENSOR_MAGNETIC
    {"Switch", 6},              // 431 T_DOOR_SENSOR_SWITCH
    {"I Limit 30C", 11},        // 432 T_I_LIMIT_30C
    {"I Limit 40C", 11},        // 433 T_I_LIMIT_40C
    {"I Limit 50C", 11},        // 434 T_I_LIMIT_50C
    {"I Limit 60C", 11},        // 435 T_I_LIMIT_60C
    {"I Limit 70C", 11},        // 436 T_I_LIMIT_70C
    {"I Limit Factor", 14},     // 437 T_I_LIMIT_FACTOR
    {"", 0},                    // 438 STRING_14
};

// Language table with one entry, the English string table, so language index 0 is the only one. A
// string id is resolved by picking the language's table here and then indexing it by the id. This
// means every language table added later must keep the same id order and the same
// DISP_1_STRING_TABLE_SIZE. Any slot beyond the one initialiser, if the size constant allows it,
// is a null pointer.
const GX_STRING* const disp_1_language_table[DISP_1_LANGUAGE_TABLE_SIZE] = {disp_1_English_string_table};
