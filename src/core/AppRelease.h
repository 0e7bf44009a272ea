// The release this image is: 00.05.00, or the earlier release 00.04.11 built from the same tree
// (docs/earlier-release.md). The build selects it with one definition, TLQ_RELEASE_00_04_11, on the
// earlier release's firmware library; this header turns it into the release's constants and
// kAppEarlierRelease for the few places where the two releases differ inside a function. Where
// they differ in whole functions, each release links its own file (src/earlier/ holds the earlier
// release's).
#pragma once

#include <stdint.h>

#include "core/AppGlobalDefs.h"

#if defined(TLQ_RELEASE_00_04_11)
#define APP_EARLIER_RELEASE 1
#define APP_VERSION_TEXT "Version 00-04-11"
#define APP_IMAGE_FILE_NAME "4068219_TLQ_00_04_11.imx"
// The configuration record's version word: the earlier release accepts a copy only with 1.
#define APP_CONFIG_VERSION 1u
// The clock's value before the real-time clock is read: 2025-10-27 04:50:00 UTC.
#define APP_CLOCK_DEFAULT_SECONDS2017 0x1096B378u
#else
#define APP_EARLIER_RELEASE 0
#define APP_VERSION_TEXT "Version 00-05-00"
#define APP_IMAGE_FILE_NAME "4068219_TLQ_00_05_00.imx"
#define APP_CONFIG_VERSION 0x544C5102u
#define APP_CLOCK_DEFAULT_SECONDS2017 FIRMWARE_BUILD_TIME_SECONDS2017
#endif

inline constexpr bool kAppEarlierRelease = APP_EARLIER_RELEASE != 0;
