// The progress screen's decisions as case tables: the value acted on while an export is followed,
// the export and initialization failure texts, and the watch that ends a job that stopped moving.
#include <gtest/gtest.h>

#include <string>

#include "ui/screens/messages/ProgressRules.h"

namespace {

// Fields not given default to zero: not published, USB status 0, no phase and no reason.
S_JrwExportStatus exportStatus(uint32_t id, E_JrwExportState state, uint32_t published = 0,
                               uint32_t usb_status = 0, E_JrwExportUsbPhase phase = JRW_EXPORT_USB_PHASE_NONE,
                               E_JrwExportReason reason = JRW_EXPORT_REASON_NONE) {
    S_JrwExportStatus s = {};
    s.RequestId = id;
    s.State = state;
    s.Published = published;
    s.UsbStatus = usb_status;
    s.UsbPhase = phase;
    s.Reason = reason;
    return s;
}

TEST(ProgressRules, AFollowedExportEndsOnlyWhenItsStatusIsFinal) {
    const S_JrwExportStatus staged = exportStatus(7, JRW_EXPORT_STAGED);
    const S_JrwExportStatus scanning = exportStatus(7, JRW_EXPORT_SCANNING);
    const S_JrwExportStatus done = exportStatus(7, JRW_EXPORT_PUBLISHED, 1, 0, JRW_EXPORT_USB_PHASE_COMPLETE);
    const S_JrwExportStatus not_verified =
        exportStatus(7, JRW_EXPORT_PUBLISHED, 1, 0, JRW_EXPORT_USB_PHASE_FRESH_VERIFY);
    const S_JrwExportStatus not_published =
        exportStatus(7, JRW_EXPORT_PUBLISHED, 0, 0, JRW_EXPORT_USB_PHASE_COMPLETE);
    const S_JrwExportStatus usb_error =
        exportStatus(7, JRW_EXPORT_PUBLISHED, 1, 92, JRW_EXPORT_USB_PHASE_COMPLETE);
    const S_JrwExportStatus other =
        exportStatus(8, JRW_EXPORT_PUBLISHED, 1, 0, JRW_EXPORT_USB_PHASE_COMPLETE);
    const S_JrwExportStatus idle = exportStatus(7, JRW_EXPORT_IDLE);
    const S_JrwExportStatus failed = exportStatus(7, JRW_EXPORT_FAILED);
    const S_JrwExportStatus cancelled = exportStatus(7, JRW_EXPORT_CANCELLED);
    // The status decides the result. A final status passes 1000 even when the word lags (60 gives
    // 1000), and a staged status holds 99 whatever the word says. Any flaw in a published status
    // for request 7 gives 900, as do idle, failed and cancelled. Without a consistent copy a
    // running word passes through unchanged, but a final word is held at 99.
    const struct {
        const char* what;
        uint32_t p;
        const S_JrwExportStatus* status;
        uint32_t v;
    } cases[] = {
        {"running", 45, &scanning, 45},
        {"staged, the writer done", 1000, &staged, 99},
        {"staged, the writer failed", 900, &staged, 99},
        {"published and verified", 1000, &done, 1000},
        {"published and verified, word behind", 60, &done, 1000},
        {"published, phase not complete", 1000, &not_verified, 900},
        {"not marked published", 1000, &not_published, 900},
        {"published with a USB error", 1000, &usb_error, 900},
        {"another request", 1000, &other, 900},
        {"idle", 1000, &idle, 900},
        {"failed", 45, &failed, 900},
        {"cancelled", 45, &cancelled, 900},
        {"no consistent copy, running", 45, nullptr, 45},
        {"no consistent copy, final word", 1000, nullptr, 99},
    };
    for (const auto& c : cases) {
        // The followed request id is always 7, so the status with id 8 stands for another
        // request's export and ends as 900.
        EXPECT_EQ(progressConfirmExport(c.p, c.status, 7), c.v) << c.what;
    }
}

// Reasons 1 to 7 have texts. Reason 0 and any value above 7 give null, which is compared as
// "(none)" so a null never reaches std::string.
TEST(ProgressRules, EachExportReasonHasItsText) {
    const struct {
        uint32_t reason;
        const char* text;
    } cases[] = {
        {0, nullptr},
        {1, "Requested log range is no longer available.\rChoose a shorter or more recent range."},
        {2, "Log data validation failed.\rThe requested file was not created."},
        {3, "Log media read error.\rTry again or service the SD card."},
        {4, "USB write error.\rCheck or replace the USB drive."},
        {5, "The requested date range is invalid."},
        {6, "Requested range is too large to export.\rChoose a shorter range."},
        {7, "Export cancelled.\rNo partial file was created."},
        {8, nullptr},
        {255, nullptr},
    };
    for (const auto& c : cases) {
        const char* text = jrwExportFailureMessage(static_cast<E_JrwExportReason>(c.reason));
        EXPECT_EQ(text == nullptr ? std::string("(none)") : std::string(text),
                  c.text == nullptr ? std::string("(none)") : std::string(c.text))
            << c.reason;
    }
    // A text is given only for a failed or cancelled status whose id matches. A published status
    // yields null even when a reason is set.
    const S_JrwExportStatus usb = exportStatus(7, JRW_EXPORT_FAILED, 0, 92,
                                               JRW_EXPORT_USB_PHASE_CONTENT_WRITE, JRW_EXPORT_REASON_USB_IO);
    EXPECT_STREQ(progressExportFailureText(&usb, 7), "USB write error.\rCheck or replace the USB drive.");
    EXPECT_EQ(progressExportFailureText(&usb, 6), nullptr) << "another request";
    const S_JrwExportStatus cancelled =
        exportStatus(7, JRW_EXPORT_CANCELLED, 0, 0, JRW_EXPORT_USB_PHASE_NONE, JRW_EXPORT_REASON_CANCELLED);
    EXPECT_STREQ(progressExportFailureText(&cancelled, 7), "Export cancelled.\rNo partial file was created.");
    const S_JrwExportStatus published =
        exportStatus(7, JRW_EXPORT_PUBLISHED, 1, 0, JRW_EXPORT_USB_PHASE_COMPLETE, JRW_EXPORT_REASON_USB_IO);
    EXPECT_EQ(progressExportFailureText(&published, 7), nullptr) << "not a failure";
}

TEST(ProgressRules, AnInitializationFailureIsNamedByItsPhase) {
    const struct {
        uint32_t phase;
        uint32_t jrw_status;
        uint32_t ssp_status;
        const char* text;
    } cases[] = {
        {5, 0x07, 0x1234,
         "Initialization failed during whole-card format.\rJRW status 0x07; SD driver 0x00001234.\rReturn to "
         "service 468 and review diagnostics before retrying. Power off before replacing the SD card."},
        {1, 0xF3, 0, nullptr},
        {10, 0x2, 0xFFFFFFFF, nullptr},
        {0, 0x07, 0, nullptr},  // no phase
        {11, 0x07, 0, nullptr}, // complete: no failure phase
        {5, 0, 0, nullptr},     // no store status
    };
    // Phase 5 with both statuses set gives the full text. Phase 0, phase 11 and a zero JRW status
    // give none, and for cases without an expected text only the return value is checked.
    for (const auto& c : cases) {
        S_JrwMediaStatus media = {};
        media.InitializationPhase = static_cast<E_JrwInitializationPhase>(c.phase);
        media.JrwStatus = c.jrw_status;
        media.SspStatus = c.ssp_status;
        // The buffer has the size the rules define for this text, and that size is passed along
        // with it.
        char text[PROGRESS_INIT_FAILURE_TEXT_CHARS];
        const bool composed = progressInitializationFailureText(&media, text, sizeof(text));
        EXPECT_EQ(composed, c.jrw_status != 0 && c.phase >= 1 && c.phase <= 10) << c.phase;
        if (c.text != nullptr) {
            EXPECT_STREQ(text, c.text);
        }
    }
    // Phase names cover 1 to 10; phase 0 has no name and gives null.
    EXPECT_STREQ(jrwInitializationPhaseName(1), "startup");
    EXPECT_STREQ(jrwInitializationPhaseName(10), "commissioning end verification");
    EXPECT_EQ(jrwInitializationPhaseName(0), nullptr);
}

TEST(ProgressRules, AJobWhoseWordsStandStillForTenMinutesHasStopped) {
    S_ProgressWatch watch;
    // The watch counts one call as one second. With word and step at 0 unchanged, calls 1 to N−1
    // return false and call N, for N = PROGRESS_STALL_SECONDS, reports a stall.
    progressWatchStart(&watch, 0, 0);
    for (uint32_t second = 1; second < PROGRESS_STALL_SECONDS; ++second) {
        ASSERT_FALSE(progressWatchStalled(&watch, 0, 0)) << second;
    }
    EXPECT_TRUE(progressWatchStalled(&watch, 0, 0));
    // Any change of the word or the step starts the watch again.
    EXPECT_FALSE(progressWatchStalled(&watch, 1, 0));
    for (uint32_t second = 1; second < PROGRESS_STALL_SECONDS; ++second) {
        ASSERT_FALSE(progressWatchStalled(&watch, 1, 0)) << second;
    }
    EXPECT_FALSE(progressWatchStalled(&watch, 1, 2)) << "a new step";
    // Only 900, 901, 902 and 1000 are final; neighbours such as 899, 903, 999 and 1001 are not.
    EXPECT_TRUE(progressIsFinal(900) && progressIsFinal(901) && progressIsFinal(902) &&
                progressIsFinal(1000));
    EXPECT_FALSE(progressIsFinal(899) || progressIsFinal(903) || progressIsFinal(999) ||
                 progressIsFinal(1001));
}

} // namespace
