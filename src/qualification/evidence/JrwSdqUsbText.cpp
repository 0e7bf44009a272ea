// The texts of the evidence files, built into the caller's buffer from copies of the status. Each
// builder returns the text's length, or 0 when it does not fit the buffer (or its own limit).
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "clock/RtcCalendar.h"
#include "qualification/evidence/JrwSdqUsbEvidence.h"
#include "sdcard/SdCardStatus.h"

// Indexed by step 0 to JRW_SDQ_FULL_STEP_COUNT - 1 in the same order as status->Result. The
// leading number is the service, so 481 and 482 each name more than one step; the summary pads
// each name to 39 columns.
const char* const gJrwSdqUsbStepNames[JRW_SDQ_FULL_STEP_COUNT] = {
    "481 Baseline SD identity",      "482 Initial full-address scrub",
    "483 JRW media initialization",  "481 Post-initialization SD identity",
    "484 Three-lane diagnostic",     "485 Wrap/reclaim diagnostic",
    "486 Controlled power recovery", "487 Endurance qualification",
    "482 Final full-address scrub",  "481 Final SD identity",
};

namespace {

// Appends to a text being built; `length` becomes `size` (never fits) once a piece overflowed.
class Text {
  public:
    // Clamping size_ to limit + 1 lets a text of at most `limit` characters plus its NUL fit, even
    // when the caller's buffer is larger: size 4096 with limit 1000 gives size_ 1001. The leading
    // NUL leaves an empty string if nothing fits; a size of 0 writes nothing at all.
    Text(char* out, uint32_t size, uint32_t limit) : out_(out), size_(size < limit + 1u ? size : limit + 1u) {
        if (size_ > 0) {
            out_[0] = '\0';
        }
    }
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Once length_ has reached size_ (an earlier overflow, or a size of 0), every later piece
        // is skipped, so one overflow makes the whole text report 0.
        if (length_ >= size_) {
            return;
        }
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(out_ + length_, size_ - length_, format, args);
        va_end(args);
        // vsnprintf returns the length it would have written, so n >= the remaining room means the
        // piece was cut. With 10 bytes left, a 10-character piece overflows because its NUL needs
        // an 11th byte. The buffer keeps the cut text, but length() reports 0.
        if (n < 0 || static_cast<uint32_t>(n) >= size_ - length_) {
            length_ = size_;
            return;
        }
        length_ += static_cast<uint32_t>(n);
    }
    // A successful add keeps length_ below size_, so length_ equals size_ only after an overflow
    // or with a size of 0.
    uint32_t length() const { return length_ < size_ ? length_ : 0u; }

  private:
    char* out_;
    uint32_t size_;
    uint32_t length_ = 0;
};

// Widens each uint32_t so it matches the %lu conversions used in every format below.
unsigned long ul(uint32_t value) {
    return static_cast<unsigned long>(value);
}

bool includes487(const S_JrwSdQualificationStatus* status) {
    return (status->SessionFlags & JRW_SDQ_SESSION_INCLUDE_487) != 0;
}

const char* modeWord(const S_JrwSdQualificationStatus* status) {
    return includes487(status) ? "FULL_WITH_487" : "FAST_NO_487";
}

const char* yesNo(uint32_t value) {
    return value != 0 ? "YES" : "NO";
}

} // namespace

// Unlike the other builders, this returns 0 on success and JRW_SDQ_USB_STATUS_DOES_NOT_FIT
// otherwise. The 2017-based seconds are moved to the Unix epoch in 64 bits so the sum cannot wrap.
// struct tm counts years from 1900 and months from 0, hence the +1900 and +1.
uint32_t jrwSdqUsbUtcText(uint32_t seconds2017, char* out, uint32_t size) {
    struct tm t;
    memset(&t, 0, sizeof(t));
    PopulateTimeDateFromUtc(&t, static_cast<int64_t>(seconds2017) + RTC_UNIX_SECONDS_AT_2017);
    const int n = snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1,
                           t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return n < 0 || static_cast<uint32_t>(n) >= size ? JRW_SDQ_USB_STATUS_DOES_NOT_FIT : 0u;
}

// The operator bypass is tested first, so a bypassed step reads BYPASSED whatever its technical
// result; any technical value not listed reads NOT RUN.
const char* jrwSdqUsbStepResult(const S_JrwSdQualificationLeafResult* result) {
    if (result->Reason == JRW_SDQ_REASON_OPERATOR_BYPASS) {
        return "BYPASSED";
    }
    switch (result->TechnicalResult) {
    case JRW_SDQ_RESULT_PASS:
        return "PASS";
    case JRW_SDQ_RESULT_FAIL:
        return "FAIL";
    case JRW_SDQ_RESULT_BLOCKED:
        return "BLOCKED";
    case JRW_SDQ_RESULT_INCONCLUSIVE:
        return "INCONCLUSIVE";
    default:
        return "NOT RUN";
    }
}

// One JSON object ending in a newline, at most JRW_SDQ_USB_PLAN_MAX_CHARS characters. The digest
// is inserted between quotes exactly as given.
uint32_t jrwSdqUsbPlanText(const S_JrwSdQualificationStatus* status, uint32_t seconds2017, const char* digest,
                           char* out, uint32_t size) {
    Text t(out, size, JRW_SDQ_USB_PLAN_MAX_CHARS);
    t.add("{\"schema\":\"tlq-sdq-489-plan/"
          "v1\",\"run_id\":%lu,\"catalog\":%lu,\"session_flags\":%lu,\"start_tick\":%lu,"
          "\"utc_seconds_2017\":%lu,\"firmware_version\":\"%s\",\"srec_image_sha256\":\"%s\"}\n",
          ul(status->RunId), ul(status->CatalogVersion), ul(status->SessionFlags), ul(status->StartTick),
          ul(seconds2017), JRW_SDQ_FIRMWARE_VERSION_TEXT, digest);
    return t.length();
}

// One newline-terminated JSON line with the raw numeric workflow, reason, step, leaf, mask and
// progress values; it returns 0 if the line exceeds JRW_SDQ_USB_EVENT_MAX_CHARS.
uint32_t jrwSdqUsbEventText(uint32_t tick, uint32_t seconds2017, const S_JrwSdQualificationStatus* status,
                            char* out, uint32_t size) {
    Text t(out, size, JRW_SDQ_USB_EVENT_MAX_CHARS);
    t.add("{\"tick\":%lu,\"utc_seconds_2017\":%lu,\"workflow\":%lu,\"reason\":%lu,\"step\":%lu,\"leaf\":%lu,"
          "\"mask\":%lu,\"progress_permille\":%lu}\n",
          ul(tick), ul(seconds2017), ul(status->WorkflowState), ul(status->TerminalReason),
          ul(status->CurrentStep), ul(status->CurrentLeaf), ul(status->CompletedStepMask),
          ul(status->ProgressPermille));
    return t.length();
}

// The run ID is formatted as the start time in seconds since 2017, so it is both the row's
// timestamp and its ID. The row is comma-separated and ends in CRLF. The serial is zero-padded to
// eight digits, so 1234 prints as 00001234.
uint32_t jrwSdqUsbRunRowText(const S_JrwSdQualificationStatus* status, const S_JrwSdqUsbUnit* unit,
                             const char* folder, char* out, uint32_t size) {
    char start[JRW_SDQ_USB_UTC_TEXT_BYTES];
    if (jrwSdqUsbUtcText(status->RunId, start, sizeof(start)) != 0) {
        return 0;
    }
    Text t(out, size, JRW_SDQ_USB_RUN_ROW_MAX_CHARS);
    t.add("%s,%s,%08lu,%s,%lu,%s,SUMMARY.TXT,DONE.OK\r\n", start, unit->Model, ul(unit->SerialNumber),
          modeWord(status), ul(status->RunId), folder);
    return t.length();
}

// The folder appears three times and is joined to file names with a backslash; every line ends in
// CRLF. It returns 0 if the start time cannot be formatted.
uint32_t jrwSdqUsbLatestText(const S_JrwSdQualificationStatus* status, const S_JrwSdqUsbUnit* unit,
                             const char* folder, char* out, uint32_t size) {
    char start[JRW_SDQ_USB_UTC_TEXT_BYTES];
    if (jrwSdqUsbUtcText(status->RunId, start, sizeof(start)) != 0) {
        return 0;
    }
    Text t(out, size, JRW_SDQ_USB_LATEST_MAX_CHARS);
    t.add("LATEST SERVICE 489 RUN\r\n\r\nStarted UTC: %s\r\nController: %s  Serial: %08lu\r\nMode: %s\r\n"
          "Run ID: %lu\r\nFolder: %s\r\n\r\nOpen %s\\SUMMARY.TXT for the plain-language result.\r\n"
          "The run is complete only when %s\\DONE.OK exists.\r\n",
          start, unit->Model, ul(unit->SerialNumber), modeWord(status), ul(status->RunId), folder, folder,
          folder);
    return t.length();
}

// The results array holds one object per step, in step order. The comma is written before every
// object except the first, so the array stays valid JSON. Any overflow inside the loop makes the
// final length 0.
uint32_t jrwSdqUsbResultsText(const S_JrwSdQualificationStatus* status, const char* digest, char* out,
                              uint32_t size) {
    Text t(out, size, JRW_SDQ_USB_RESULTS_MAX_CHARS);
    t.add("{\"schema\":\"tlq-sdq-489-results/"
          "v1\",\"run_id\":%lu,\"firmware_version\":\"%s\",\"srec_image_sha256\":"
          "\"%s\",\"workflow\":%lu,\"reason\":%lu,\"completed_mask\":%lu,\"results\":[",
          ul(status->RunId), JRW_SDQ_FIRMWARE_VERSION_TEXT, digest, ul(status->WorkflowState),
          ul(status->TerminalReason), ul(status->CompletedStepMask));
    for (uint32_t step = 0; step < JRW_SDQ_FULL_STEP_COUNT; ++step) {
        const S_JrwSdQualificationLeafResult& r = status->Result[step];
        t.add("%s{\"technical\":%lu,\"method\":%lu,\"reason\":%lu}", step == 0 ? "" : ",",
              ul(r.TechnicalResult), ul(r.MethodResult), ul(r.Reason));
    }
    t.add("]}\n");
    return t.length();
}

// digests[0] to digests[3] are matched in order to PLAN.JSON, EVENTS.NDJ, RESULTS.JSON and
// SUMMARY.TXT.
uint32_t jrwSdqUsbManifestText(uint32_t runId, const char* const digests[4], char* out, uint32_t size) {
    Text t(out, size, JRW_SDQ_USB_MANIFEST_MAX_CHARS);
    t.add("{\"schema\":\"tlq-sdq-489-manifest/"
          "v1\",\"run_id\":%lu,\"sha256\":{\"PLAN.JSON\":\"%s\",\"EVENTS.NDJ\":"
          "\"%s\",\"RESULTS.JSON\":\"%s\",\"SUMMARY.TXT\":\"%s\"}}\n",
          ul(runId), digests[0], digests[1], digests[2], digests[3]);
    return t.length();
}

uint32_t jrwSdqUsbDoneText(const char* manifestDigest, char* out, uint32_t size) {
    // A limit of size - 1 leaves the caller's buffer as the only bound; a size of 0 gives size_ 0,
    // so nothing is written and 0 is returned.
    Text t(out, size, size > 0 ? size - 1u : 0u);
    t.add("{\"manifest_sha256\":\"%s\"}\n", manifestDigest);
    return t.length();
}

uint32_t jrwSdqUsbSummaryText(const S_JrwSdQualificationStatus* status, const S_JrwSdqUsbUnit* unit,
                              const S_JrwSdqUsbCard* card, uint32_t nowSeconds2017, const char* digest,
                              const char* folder, char* out, uint32_t size) {
    char started[JRW_SDQ_USB_UTC_TEXT_BYTES];
    char finished[JRW_SDQ_USB_UTC_TEXT_BYTES];
    if (jrwSdqUsbUtcText(status->RunId, started, sizeof(started)) != 0 ||
        jrwSdqUsbUtcText(nowSeconds2017, finished, sizeof(finished)) != 0) {
        return 0;
    }
    // The duration is clamped to 0 when the current time is not after the start. For example, 3725
    // seconds prints as 1:02:05; hours are neither padded nor wrapped at 24.
    const uint32_t duration = nowSeconds2017 > status->RunId ? nowSeconds2017 - status->RunId : 0u;
    // A four-digit year and a two-digit month take 7 characters plus the NUL; "Unavailable" takes
    // 12 bytes. Both fit in 16.
    char manufactured[16];
    if (card->ManufacturingDateValid != 0) {
        (void)snprintf(manufactured, sizeof(manufactured), "%04u-%02u",
                       static_cast<unsigned>(card->ManufacturingYear),
                       static_cast<unsigned>(card->ManufacturingMonth));
    } else {
        (void)snprintf(manufactured, sizeof(manufactured), "Unavailable");
    }
    char baseline[33];
    char last[33];
    jrwSdqUsbRawCid(status->CidRaw, baseline);
    jrwSdqUsbRawCid(card->Cid, last);
    // CID continuity compares, byte for byte over sizeof(card->Cid), the raw CID kept in the
    // status with the card's current CID.
    const bool same = memcmp(status->CidRaw, card->Cid, sizeof(card->Cid)) == 0;

    // The summary has no limit of its own; only the caller's buffer bounds it.
    Text t(out, size, size > 0 ? size - 1u : 0u);
    t.add("ZOZU ZOZ %s - SERVICE 489 SD QUALIFICATION\r\n================================================\r\n"
          "RESULT: PASS\r\nMode: %s\r\nStarted UTC: %s\r\nFinished UTC: %s\r\nDuration: %lu:%02lu:%02lu\r\n"
          "Controller serial: %08lu\r\nFirmware version: %s\r\nSREC image SHA-256: %s\r\nCatalog: %lu\r\n"
          "Run ID: %lu\r\nEvidence folder: %s\r\n\r\n",
          unit->Model, includes487(status) ? "FULL - service 487 included" : "FAST - service 487 bypassed",
          started, finished, ul(duration / 3600u), ul(duration / 60u % 60u), ul(duration % 60u),
          ul(unit->SerialNumber), JRW_SDQ_FIRMWARE_VERSION_TEXT, digest, ul(status->CatalogVersion),
          ul(status->RunId), folder);
    t.add("SD CARD IDENTITY\r\nProtocol card status: %lu\r\nCID valid: %s\r\nRepresentative sector read "
          "valid: %s\r\n"
          "Manufacturer: %s (MID 0x%02X)\r\nOEM/Application ID: %s\r\nProduct name: %s\r\nRevision: %u.%u\r\n"
          "Serial number: 0x%08lX\r\nManufactured: %s\r\nBaseline raw CID: %s\r\nFinal raw CID: %s\r\n"
          "CID continuity: %s\r\n\r\nSTEP RESULTS\r\n",
          ul(card->CardState), yesNo(card->IdentityValid), yesNo(card->SectorReadValid),
          SdCardManufacturerName(card->ManufacturerId), static_cast<unsigned>(card->ManufacturerId),
          card->OemApplicationId, card->ProductName, static_cast<unsigned>(card->RevisionMajor),
          static_cast<unsigned>(card->RevisionMinor), ul(card->SerialNumber), manufactured, baseline, last,
          same ? "MATCH" : "MISMATCH");
    // Steps are numbered from 1. Each name is left-aligned in 39 columns so that the result words
    // line up.
    for (uint32_t step = 0; step < JRW_SDQ_FULL_STEP_COUNT; ++step) {
        t.add("%2lu. %-39s %s\r\n", ul(step + 1u), gJrwSdqUsbStepNames[step],
              jrwSdqUsbStepResult(&status->Result[step]));
    }
    t.add("\r\nMachine-readable evidence is authenticated by MANIFEST.JSON and DONE.OK.\r\n");
    return t.length();
}
