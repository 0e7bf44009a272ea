// The evidence files' texts byte for byte (order, separators, line ends), the UTC texts, the step
// result words and texts that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qualification/evidence/JrwSdqUsbEvidence.h"

namespace {

// A 64-character lowercase hex text passed wherever a SHA-256 text is expected, so each expected
// file text shows it verbatim.
const char kDigest[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The status of a finished full run. The memset leaves every field not set here at zero, which is
// why reason and leaf print as 0. The mask 0x3FF sets one bit for each of the ten steps and prints
// as 1023, and workflow COMPLETE prints as 6.
S_JrwSdQualificationStatus completed_run() {
    S_JrwSdQualificationStatus s;
    std::memset(&s, 0, sizeof(s));
    s.CatalogVersion = 2;
    s.RunId = 301580193; // 2026-07-23 12:16:33 UTC
    s.SessionFlags = JRW_SDQ_SESSION_ALL;
    s.StartTick = 1234;
    s.WorkflowState = JRW_SDQ_WORKFLOW_COMPLETE;
    s.CurrentStep = 10;
    s.CompletedStepMask = 0x3FF;
    s.ProgressPermille = 1000;
    for (uint32_t i = 0; i < JRW_SDQ_FULL_STEP_COUNT; ++i) {
        s.Result[i].TechnicalResult = JRW_SDQ_RESULT_PASS;
        s.Result[i].MethodResult = JRW_SDQ_METHOD_ACCEPT;
        s.CidRaw[i] = static_cast<uint8_t>(i);
    }
    // The first loop fills only the first JRW_SDQ_FULL_STEP_COUNT bytes of the CID, so the
    // remaining ones are set here too. The whole baseline CID then reads 000102...0F in the
    // summary.
    for (uint32_t i = 10; i < 16; ++i) {
        s.CidRaw[i] = static_cast<uint8_t>(i);
    }
    return s;
}

// The serial 1234567 is printed zero-padded to eight digits, as 01234567.
S_JrwSdqUsbUnit unit() {
    S_JrwSdqUsbUnit u;
    std::memset(&u, 0, sizeof(u));
    std::strcpy(u.Model, "TLQ14-2");
    u.SerialNumber = 1234567;
    return u;
}

using Builder = uint32_t (*)(char* out, uint32_t size);

// The buffer is zero-filled before the builder runs. The check that the returned count equals
// strlen requires every builder to write a terminator and return the length without it. Only those
// n bytes are compared.
std::string built(Builder build, uint32_t size = 2048) {
    std::string out(size, '\0');
    const uint32_t n = build(out.data(), size);
    EXPECT_EQ(n, std::strlen(out.c_str()));
    return out.substr(0, n);
}

TEST(EvidenceTexts, FilesOfTheRunFolderAndTheRoot) {
    struct Case {
        const char* name;
        Builder build;
        const char* expected;
    };
    const Case cases[] = {
        {"plan",
         [](char* out, uint32_t size) {
             const S_JrwSdQualificationStatus s = completed_run();
             // The UTC seconds are an argument rather than read from the status, and SESSION_ALL
             // prints as session_flags 3.
             return jrwSdqUsbPlanText(&s, 301580200, kDigest, out, size);
         },
         "{\"schema\":\"tlq-sdq-489-plan/v1\",\"run_id\":301580193,\"catalog\":2,\"session_flags\":3,"
         "\"start_tick\":1234,\"utc_seconds_2017\":301580200,\"firmware_version\":\"Version 00-05-00\","
         "\"srec_image_sha256\":\"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\"}\n"},
        {"event line",
         [](char* out, uint32_t size) {
             const S_JrwSdQualificationStatus s = completed_run();
             // The tick and UTC seconds are given by the caller. The other fields come from the
             // status in the fixed order workflow, reason, step, leaf, mask, progress.
             return jrwSdqUsbEventText(5000, 301580250, &s, out, size);
         },
         "{\"tick\":5000,\"utc_seconds_2017\":301580250,\"workflow\":6,\"reason\":0,\"step\":10,\"leaf\":0,"
         "\"mask\":1023,\"progress_permille\":1000}\n"},
        {"run index row",
         [](char* out, uint32_t size) {
             const S_JrwSdQualificationStatus s = completed_run();
             const S_JrwSdqUsbUnit u = unit();
             // The start time is the run ID read as seconds since 2017-01-01 UTC, so 301580193
             // gives 2026-07-23T12:16:33Z. SESSION_ALL gives the mode FULL_WITH_487, and the row
             // ends in CRLF like the other root texts.
             return jrwSdqUsbRunRowText(&s, &u, "SDQ11F9BFA1", out, size);
         },
         "2026-07-23T12:16:33Z,TLQ14-2,01234567,FULL_WITH_487,301580193,SDQ11F9BFA1,SUMMARY.TXT,DONE.OK\r\n"},
        {"run index row without 487",
         [](char* out, uint32_t size) {
             S_JrwSdQualificationStatus s = completed_run();
             // With only the USB evidence flag, the 487 flag is absent and the mode word becomes
             // FAST_NO_487.
             s.SessionFlags = JRW_SDQ_SESSION_USB_EVIDENCE;
             const S_JrwSdqUsbUnit u = unit();
             return jrwSdqUsbRunRowText(&s, &u, "SDQ11F9BFA1", out, size);
         },
         "2026-07-23T12:16:33Z,TLQ14-2,01234567,FAST_NO_487,301580193,SDQ11F9BFA1,SUMMARY.TXT,DONE.OK\r\n"},
        {"latest run pointer",
         [](char* out, uint32_t size) {
             const S_JrwSdQualificationStatus s = completed_run();
             const S_JrwSdqUsbUnit u = unit();
             // The pointer repeats the row's fields as labelled lines. Its folder name appears
             // three times, each path written with a backslash.
             return jrwSdqUsbLatestText(&s, &u, "SDQ11F9BFA1", out, size);
         },
         "LATEST SERVICE 489 RUN\r\n\r\nStarted UTC: 2026-07-23T12:16:33Z\r\nController: TLQ14-2  Serial: "
         "01234567\r\n"
         "Mode: FULL_WITH_487\r\nRun ID: 301580193\r\nFolder: SDQ11F9BFA1\r\n\r\n"
         "Open SDQ11F9BFA1\\SUMMARY.TXT for the plain-language result.\r\n"
         "The run is complete only when SDQ11F9BFA1\\DONE.OK exists.\r\n"},
        {"results",
         [](char* out, uint32_t size) {
             S_JrwSdQualificationStatus s = completed_run();
             // Only step 8 (index 7) differs. The results array prints technical, method and
             // reason for each step in step order; the evidence field set in this entry is not
             // printed.
             s.Result[7] = {JRW_SDQ_RESULT_NOT_RUN,
                            JRW_SDQ_METHOD_NOT_EVALUATED,
                            JRW_SDQ_EVIDENCE_INCOMPLETE,
                            JRW_SDQ_REASON_OPERATOR_BYPASS,
                            0,
                            0,
                            0,
                            0,
                            0};
             return jrwSdqUsbResultsText(&s, kDigest, out, size);
         },
         "{\"schema\":\"tlq-sdq-489-results/v1\",\"run_id\":301580193,\"firmware_version\":\"Version "
         "00-05-00\","
         "\"srec_image_sha256\":\"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\","
         "\"workflow\":6,\"reason\":0,\"completed_mask\":1023,\"results\":["
         "{\"technical\":1,\"method\":1,\"reason\":0},{\"technical\":1,\"method\":1,\"reason\":0},"
         "{\"technical\":1,\"method\":1,\"reason\":0},{\"technical\":1,\"method\":1,\"reason\":0},"
         "{\"technical\":1,\"method\":1,\"reason\":0},{\"technical\":1,\"method\":1,\"reason\":0},"
         "{\"technical\":1,\"method\":1,\"reason\":0},{\"technical\":0,\"method\":0,\"reason\":17},"
         "{\"technical\":1,\"method\":1,\"reason\":0},{\"technical\":1,\"method\":1,\"reason\":0}]}\n"},
        {"manifest",
         [](char* out, uint32_t size) {
             const char* const digests[4] = {
                 "1111111111111111111111111111111111111111111111111111111111111111",
                 "2222222222222222222222222222222222222222222222222222222222222222",
                 "3333333333333333333333333333333333333333333333333333333333333333",
                 "4444444444444444444444444444444444444444444444444444444444444444"};
             // The digests are matched to the file names by position, so their order must be PLAN,
             // EVENTS, RESULTS, SUMMARY.
             return jrwSdqUsbManifestText(301580193, digests, out, size);
         },
         "{\"schema\":\"tlq-sdq-489-manifest/v1\",\"run_id\":301580193,\"sha256\":{"
         "\"PLAN.JSON\":\"1111111111111111111111111111111111111111111111111111111111111111\","
         "\"EVENTS.NDJ\":\"2222222222222222222222222222222222222222222222222222222222222222\","
         "\"RESULTS.JSON\":\"3333333333333333333333333333333333333333333333333333333333333333\","
         "\"SUMMARY.TXT\":\"4444444444444444444444444444444444444444444444444444444444444444\"}}\n"},
        {"completion marker", [](char* out, uint32_t size) { return jrwSdqUsbDoneText(kDigest, out, size); },
         "{\"manifest_sha256\":\"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\"}\n"},
        {"summary",
         [](char* out, uint32_t size) {
             S_JrwSdQualificationStatus s = completed_run();
             s.SessionFlags = JRW_SDQ_SESSION_USB_EVIDENCE;
             // Technical values 1, 2, 3, 4 and 0 print as PASS, FAIL, BLOCKED, INCONCLUSIVE and
             // NOT RUN in the step lines.
             const uint32_t technical[10] = {1, 2, 3, 4, 1, 0, 1, 1, 1, 1};
             for (uint32_t i = 0; i < 10; ++i) {
                 s.Result[i].TechnicalResult = technical[i];
             }
             s.Result[7].Reason = JRW_SDQ_REASON_OPERATOR_BYPASS; // bypassed whatever its result
             const S_JrwSdqUsbUnit u = unit();
             S_JrwSdqUsbCard card;
             std::memset(&card, 0, sizeof(card));
             // The protocol card status is printed as the bare number.
             card.CardState = 3;
             card.IdentityValid = 1;
             card.SectorReadValid = 0;
             card.ManufacturerId = 0x03;
             std::strcpy(card.OemApplicationId, "SD");
             std::strcpy(card.ProductName, "SU08G");
             card.RevisionMajor = 8;
             card.RevisionMinor = 0;
             card.SerialNumber = 0x1234ABCD;
             card.ManufacturingYear = 2024;
             // Month 13 is given together with ManufacturingDateValid 0, and the line reads
             // Unavailable. The next case shows that a valid date prints as year-month.
             card.ManufacturingMonth = 13;
             card.ManufacturingDateValid = 0;
             std::memcpy(card.Cid, s.CidRaw, sizeof(card.Cid));
             // The baseline CID comes from the status's CidRaw and the final one from the card, so
             // one differing byte prints as MISMATCH.
             card.Cid[15] = 0xEE; // the card changed during the run
             // The finish time is 3723 seconds after the start, which is 3600 + 2*60 + 3, so the
             // duration is 1:02:03 and the finish time 13:18:36.
             return jrwSdqUsbSummaryText(&s, &u, &card, 301580193 + 3723, kDigest, "SDQ11F9BFA1", out, size);
         },
         "ZOZU ZOZ TLQ14-2 - SERVICE 489 SD QUALIFICATION\r\n"
         "================================================\r\n"
         "RESULT: PASS\r\n"
         "Mode: FAST - service 487 bypassed\r\n"
         "Started UTC: 2026-07-23T12:16:33Z\r\n"
         "Finished UTC: 2026-07-23T13:18:36Z\r\n"
         "Duration: 1:02:03\r\n"
         "Controller serial: 01234567\r\n"
         "Firmware version: Version 00-05-00\r\n"
         "SREC image SHA-256: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\r\n"
         "Catalog: 2\r\n"
         "Run ID: 301580193\r\n"
         "Evidence folder: SDQ11F9BFA1\r\n"
         "\r\n"
         "SD CARD IDENTITY\r\n"
         "Protocol card status: 3\r\n"
         "CID valid: YES\r\n"
         "Representative sector read valid: NO\r\n"
         "Manufacturer: SanDisk/WD (MID 0x03)\r\n"
         "OEM/Application ID: SD\r\n"
         "Product name: SU08G\r\n"
         "Revision: 8.0\r\n"
         "Serial number: 0x1234ABCD\r\n"
         "Manufactured: Unavailable\r\n"
         "Baseline raw CID: 000102030405060708090A0B0C0D0E0F\r\n"
         "Final raw CID: 000102030405060708090A0B0C0D0EEE\r\n"
         "CID continuity: MISMATCH\r\n"
         "\r\n"
         "STEP RESULTS\r\n"
         " 1. 481 Baseline SD identity                PASS\r\n"
         " 2. 482 Initial full-address scrub          FAIL\r\n"
         " 3. 483 JRW media initialization            BLOCKED\r\n"
         " 4. 481 Post-initialization SD identity     INCONCLUSIVE\r\n"
         " 5. 484 Three-lane diagnostic               PASS\r\n"
         " 6. 485 Wrap/reclaim diagnostic             NOT RUN\r\n"
         " 7. 486 Controlled power recovery           PASS\r\n"
         " 8. 487 Endurance qualification             BYPASSED\r\n"
         " 9. 482 Final full-address scrub            PASS\r\n"
         "10. 481 Final SD identity                   PASS\r\n"
         "\r\n"
         "Machine-readable evidence is authenticated by MANIFEST.JSON and DONE.OK.\r\n"},
        {"summary of a full run on the same card",
         [](char* out, uint32_t size) {
             const S_JrwSdQualificationStatus s = completed_run();
             const S_JrwSdqUsbUnit u = unit();
             S_JrwSdqUsbCard card;
             std::memset(&card, 0, sizeof(card));
             card.ManufacturingYear = 2024;
             card.ManufacturingMonth = 3;
             card.ManufacturingDateValid = 1;
             std::memcpy(card.Cid, s.CidRaw, sizeof(card.Cid));
             // The finish time is 5 seconds before the start, and the duration prints as 0:00:00
             // rather than a negative or wrapped value.
             const uint32_t n = jrwSdqUsbSummaryText(&s, &u, &card, s.RunId - 5, kDigest, "F", out, size);
             // Only the lines that differ from the case above.
             std::string text(out, n);
             std::string lines;
             // Each key's line is cut out through its CRLF and joined to the others in the key
             // order given here.
             for (const char* key : {"Mode:", "Duration:", "Manufactured:", "CID continuity:"}) {
                 const std::size_t at = text.find(key);
                 lines += text.substr(at, text.find("\r\n", at) + 2 - at);
             }
             // The joined lines are copied back with their terminator, so the strlen check in
             // built still holds.
             std::memcpy(out, lines.c_str(), lines.size() + 1);
             return static_cast<uint32_t>(lines.size());
         },
         "Mode: FULL - service 487 included\r\nDuration: 0:00:00\r\nManufactured: 2024-03\r\n"
         "CID continuity: MATCH\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, built(c.build));
    }
}

// The seconds count from 2017-01-01T00:00:00Z. The builder returns 0 on success and a status
// otherwise, unlike the file builders, which return a length.
TEST(EvidenceTexts, UtcTexts) {
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {
        {0, "2017-01-01T00:00:00Z"},
        {301580193, "2026-07-23T12:16:33Z"},
        {99791999, "2020-02-29T23:59:59Z"},
        {0xFFFFFFFFu, "2153-02-07T06:28:15Z"},
    };
    for (const auto& c : cases) {
        char out[JRW_SDQ_USB_UTC_TEXT_BYTES];
        ASSERT_EQ(0u, jrwSdqUsbUtcText(c.seconds, out, sizeof(out)));
        EXPECT_STREQ(c.text, out);
    }
    // The UTC text is 20 characters and needs a 21st byte for its terminator, so 20 bytes are
    // refused.
    char small[20];
    EXPECT_EQ(JRW_SDQ_USB_STATUS_DOES_NOT_FIT, jrwSdqUsbUtcText(0, small, sizeof(small)));
}

// A text longer than its buffer is refused whole (0), never cut short.
TEST(EvidenceTexts, TextsThatDoNotFitAreRefused) {
    const S_JrwSdQualificationStatus s = completed_run();
    char out[2048];
    const uint32_t plan = jrwSdqUsbPlanText(&s, 1, kDigest, out, sizeof(out));
    ASSERT_GT(plan, 0u);
    // A buffer exactly as long as the text leaves no room for the terminator and is refused. One
    // byte more gives the same length as before.
    EXPECT_EQ(0u, jrwSdqUsbPlanText(&s, 1, kDigest, out, plan));
    EXPECT_EQ(plan, jrwSdqUsbPlanText(&s, 1, kDigest, out, plan + 1));
    const S_JrwSdqUsbUnit u = unit();
    const std::string long_folder(300, 'F');
    // A 300-character folder is refused even though the output buffer has 2048 bytes, so the
    // folder name is bounded on its own.
    EXPECT_EQ(0u, jrwSdqUsbRunRowText(&s, &u, long_folder.c_str(), out, sizeof(out)));
    EXPECT_EQ(0u, jrwSdqUsbLatestText(&s, &u, long_folder.c_str(), out, sizeof(out)));
}

TEST(EvidenceTexts, StepResultWords) {
    const struct {
        uint32_t technical;
        uint32_t reason;
        const char* word;
    } cases[] = {
        {JRW_SDQ_RESULT_PASS, 0, "PASS"},
        {JRW_SDQ_RESULT_FAIL, JRW_SDQ_REASON_LEAF_FAILED, "FAIL"},
        {JRW_SDQ_RESULT_BLOCKED, JRW_SDQ_REASON_METHOD_BUDGET_EXCEEDED, "BLOCKED"},
        {JRW_SDQ_RESULT_INCONCLUSIVE, 0, "INCONCLUSIVE"},
        {JRW_SDQ_RESULT_NOT_RUN, 0, "NOT RUN"},
        {9, 0, "NOT RUN"},
        {JRW_SDQ_RESULT_PASS, JRW_SDQ_REASON_OPERATOR_BYPASS, "BYPASSED"},
        {JRW_SDQ_RESULT_NOT_RUN, JRW_SDQ_REASON_OPERATOR_BYPASS, "BYPASSED"},
    };
    for (const auto& c : cases) {
        // The value initialisation zeroes every field not set below.
        S_JrwSdQualificationLeafResult r{};
        r.TechnicalResult = c.technical;
        r.Reason = c.reason;
        // The operator bypass reason gives BYPASSED whatever the technical result. An unknown
        // technical value such as 9 reads NOT RUN.
        EXPECT_STREQ(c.word, jrwSdqUsbStepResult(&r)) << c.technical << "/" << c.reason;
    }
}

} // namespace
