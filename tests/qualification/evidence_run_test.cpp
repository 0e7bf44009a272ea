// The USB evidence of a full qualification run on the whole firmware: a drive image plugged in
// from power-on, the run started by a test host with the evidence flag, the controlled power
// cycle of step 6 (the evidence resumes into its folder after the reboot), and the folder read
// back with mtools at the end: every digest of the manifest equals sha256sum of its file, DONE.OK
// holds the manifest's, the plan the code flash's. Also a drive pulled in the middle of a run.
#include <cstdio>
#include <sstream>

#include "qualification/JrwPowerCutDiagnostic.h"
#include "qualification/evidence/JrwSdqUsbEvidence.h"
#include "sim/core/power.h"
#include "sim/media/usb_drive_image.h"
#include "tests/qualification/qualification_boot.h"
#include "tests/usb/usb_job_fixture.h"
#include "usb/UsbService.h"

namespace tlq::test {
namespace {

// Hardware-event callback for the scheduled power cut; the argument is unused, and the cut makes
// the current boot end with BootEnd::PowerCut.
void cut_power(void*) {
    sim::power().power_cut_now();
}

// True once the workflow is either COMPLETE or BLOCKED. The tests use it as a wait predicate, so
// an early block stops the wait as well as a normal finish.
bool qualification_ended() {
    S_JrwSdQualificationStatus s;
    SdCardGetJrwQualificationStatus(&s);
    return s.WorkflowState == JRW_SDQ_WORKFLOW_COMPLETE || s.WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED;
}

// Copies the evidence status once so the first four reported values come from one snapshot. The
// last value is the qualification service's own copy of the evidence state, which can lag behind
// the evidence status itself.
void report_evidence(const std::string& prefix) {
    const S_JrwSdQualificationUsbEvidenceStatus e = gJrwSdQualificationUsbEvidenceStatus;
    report_value(prefix + "evidence", e.State);
    report_value(prefix + "evidence_status", e.LastStatus);
    report_value(prefix + "evidence_run", e.RunId);
    report_value(prefix + "snapshots", e.SnapshotCount);
    report_value(prefix + "usb_state_seen", gJrwSdQualificationStatus.UsbEvidenceState);
}

// Settled means the evidence has reached either verdict, COMPLETE or INCOMPLETE; RECORDING and the
// other states do not count.
bool evidence_settled() {
    const uint32_t state = gJrwSdQualificationUsbEvidenceStatus.State;
    return state == JRW_SDQ_USB_EVIDENCE_COMPLETE || state == JRW_SDQ_USB_EVIDENCE_INCOMPLETE;
}

// As a test host does once the drive is committed: the flags, then the start word.
void start_run_with_evidence() {
    // The SD service must be up and the stick reported as mounted before any command is written.
    // The 200-tick pause then separates the mount from the commands.
    wait_for_sd_service();
    wait_until([] { return gIsUsbStickMounted == 1u; });
    tx_thread_sleep(200);
    gJrwSdQualificationSessionFlagsCommand = JRW_SDQ_SESSION_USB_EVIDENCE;
    gJrwSdQualificationSessionStartCommand = JRW_SDQ_SESSION_START_CONFIRMATION;
}

// Each test gets a freshly made drive image, planned at offset 0 of the boot's USB plan. TearDown
// clears the plan and removes the drive so the next test starts without it.
class EvidenceRunBoot : public SdServiceBoot {
  protected:
    void SetUp() override {
        SdServiceBoot::SetUp();
        drive = dir.file("drive.img");
        ASSERT_TRUE(sim::make_usb_drive_image(drive, 64, 32));
        sim::board().config().usb_plan = {{0, drive}};
    }
    void TearDown() override {
        sim::board().config().usb_plan.clear();
        sim::board().usb().remove();
        SdServiceBoot::TearDown();
    }
    // Copies one file out of the image into a scratch file and returns its bytes. The scratch file
    // is deleted first so a copy from an earlier call cannot be read back. A missing file gives an
    // empty string, which the tests use to mean absent (DONE.OK).
    std::string drive_file(const std::string& name) {
        const std::string out = dir.file("from-drive.bin");
        std::remove(out.c_str());
        return sim::usb_drive_get(drive, name, out) ? TempDir::read(out) : std::string();
    }
    // sha256sum prints the 64 hex digits, then two spaces and the path; only the digits are kept
    // so they compare directly with the firmware's digests.
    std::string sha256sum(const std::string& bytes) {
        const std::string file = dir.file("hashed.bin");
        TempDir::write(file, bytes);
        return run_output("sha256sum '" + file + "'").substr(0, 64);
    }
    std::string drive;
};

// Two boots share one card image. The first must end in a power cut while step 6 holds for it. The
// second, with the same card, must resume the same run and finish it.
TEST_F(EvidenceRunBoot, FullRunRecordedThroughItsPowerCycle) {
    const std::string card = blank_card("card.img", 0x93);

    FirmwareScenario first;
    first.run_for = 300 * kS;
    first.before_start = [card] { sim::board().sd_card().insert(card); };
    first.extra_thread = [] {
        start_run_with_evidence();
        // Waits up to 25000 ticks. If the workflow ends before the hold, no cut is scheduled, the
        // boot reaches its deadline, and the assertion below fails with the reported values.
        const bool held = wait_until(
            [] {
                S_JrwPowerCutDiagnosticStatus p;
                SdCardGetJrwPowerCutDiagnosticStatus(&p);
                return p.State == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER || qualification_ended();
            },
            25000);
        report_qualification("held.");
        report_evidence("held.");
        if (held && !qualification_ended()) {
            // The cut is a hardware event two seconds ahead, so the firmware keeps running in its
            // hold until power drops.
            sim::clock().schedule_hardware(sim::clock().now() + 2 * kS, 0, cut_power, nullptr, "power cut");
        }
    };
    ASSERT_EQ(sim::BootEnd::PowerCut, boot(first).end)
        << "workflow " << value("held.workflow") << " reason " << value("held.reason") << " step "
        << value("held.step") << " evidence " << value("held.evidence") << "/"
        << value("held.evidence_status");
    EXPECT_EQ(6, value("held.step"));
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_RECORDING, value("held.evidence"));
    // The run id the qualification reports must be the one the evidence is recording. It also
    // names the folder: run 42 gives "SDQ0000002A", 11 characters plus the terminator, within the
    // 16-byte buffer.
    const long long run = value("held.run");
    EXPECT_EQ(run, value("held.evidence_run"));
    char folder[16];
    std::snprintf(folder, sizeof(folder), "SDQ%08llX", run);
    // EVENTS.NDJ as it stood at the cut is kept so the final file can be checked to start with
    // exactly these bytes.
    const std::string events_at_cut = drive_file(std::string("/") + folder + "/EVENTS.NDJ");
    EXPECT_GE(std::count(events_at_cut.begin(), events_at_cut.end(), '\n'), 2);
    // At the cut the folder must not hold DONE.OK yet.
    EXPECT_TRUE(drive_file(std::string("/") + folder + "/DONE.OK").empty());

    FirmwareScenario second;
    second.run_for = 200 * kS;
    second.before_start = [card] { sim::board().sd_card().insert(card); };
    second.extra_thread = [] {
        wait_for_sd_service();
        // Each wait is bounded, so a run that never settles still lets the boot reach its deadline
        // and fail on the values.
        wait_until(qualification_ended, 15000);
        wait_until(evidence_settled, 5000);
        // The qualification service takes the evidence's verdict in its next pass.
        wait_until([] {
            S_JrwSdQualificationStatus q;
            SdCardGetJrwQualificationStatus(&q);
            return q.UsbEvidenceState == JRW_SDQ_USB_EVIDENCE_COMPLETE ||
                   q.UsbEvidenceState == JRW_SDQ_USB_EVIDENCE_INCOMPLETE;
        });
        report_qualification("end.");
        report_evidence("end.");
    };
    // The second boot must run to its deadline; a PowerCut end here would mean an unplanned cut.
    ASSERT_EQ(sim::BootEnd::Deadline, boot(second).end);
    EXPECT_EQ(JRW_SDQ_WORKFLOW_COMPLETE, value("end.workflow")) << "reason " << value("end.reason");
    EXPECT_EQ(run, value("end.run"));
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_COMPLETE, value("end.evidence")) << value("end.evidence_status");
    EXPECT_EQ(0, value("end.evidence_status"));
    EXPECT_EQ(JRW_SDQ_DISPOSITION_EVIDENCE_COMPLETE, value("end.disposition"));

    // The folder as mtools reads it.
    const std::string at = std::string("/") + folder + "/";
    // The expected manifest is rebuilt from sha256sum of each file as read back, in this fixed
    // order, with a comma before every entry but the first. Any byte change in a file, or a
    // different order, fails the match.
    const std::string manifest = drive_file(at + "MANIFEST.JSON");
    std::string expected_manifest =
        "{\"schema\":\"tlq-sdq-489-manifest/v1\",\"run_id\":" + std::to_string(run) + ",\"sha256\":{";
    const char* names[] = {"PLAN.JSON", "EVENTS.NDJ", "RESULTS.JSON", "SUMMARY.TXT"};
    for (const char* name : names) {
        const std::string bytes = drive_file(at + name);
        ASSERT_FALSE(bytes.empty()) << name;
        expected_manifest +=
            std::string(name == names[0] ? "" : ",") + "\"" + name + "\":\"" + sha256sum(bytes) + "\"";
    }
    expected_manifest += "}}\n";
    EXPECT_EQ(expected_manifest, manifest);
    EXPECT_EQ("{\"manifest_sha256\":\"" + sha256sum(manifest) + "\"}\n", drive_file(at + "DONE.OK"));

    // The plan names the code flash's digest as sha256sum computes it over the 4 MiB.
    const std::string code = run_output("head -c 4194304 '" + dir.file("code-flash.bin") + "' | sha256sum");
    const std::string plan = drive_file(at + "PLAN.JSON");
    unsigned long start_tick = 0;
    unsigned long written_at = 0;
    // %*u skips the run id. The start tick and the UTC seconds vary, so they are read first and
    // then put back into the exact expected text; every other byte of the plan must match.
    ASSERT_EQ(
        2, std::sscanf(plan.c_str(),
                       "{\"schema\":\"tlq-sdq-489-plan/v1\",\"run_id\":%*u,\"catalog\":2,\"session_flags\":2,"
                       "\"start_tick\":%lu,\"utc_seconds_2017\":%lu,",
                       &start_tick, &written_at))
        << plan;
    EXPECT_EQ("{\"schema\":\"tlq-sdq-489-plan/v1\",\"run_id\":" + std::to_string(run) +
                  ",\"catalog\":2,\"session_flags\":2,\"start_tick\":" + std::to_string(start_tick) +
                  ",\"utc_seconds_2017\":" + std::to_string(written_at) +
                  ",\"firmware_version\":\"Version 00-05-00\",\"srec_image_sha256\":\"" + code.substr(0, 64) +
                  "\"}\n",
              plan);

    // One line per snapshot, from both boots: the tick count starts again after the reboot.
    const std::string events = drive_file(at + "EVENTS.NDJ");
    std::istringstream lines(events);
    std::string line;
    int count = 0;
    int restarts = 0;
    unsigned long previous = 0;
    while (std::getline(lines, line)) {
        // Each line is parsed into eight numbers and printed again. Equality with the original
        // rejects extra fields, spaces, a different order or leading zeros.
        unsigned long f[8] = {};
        ASSERT_EQ(8, std::sscanf(line.c_str(),
                                 "{\"tick\":%lu,\"utc_seconds_2017\":%lu,\"workflow\":%lu,\"reason\":%lu,"
                                 "\"step\":%lu,\"leaf\":%lu,\"mask\":%lu,\"progress_permille\":%lu}",
                                 &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]))
            << line;
        char again[320];
        std::snprintf(again, sizeof(again),
                      "{\"tick\":%lu,\"utc_seconds_2017\":%lu,\"workflow\":%lu,\"reason\":%lu,\"step\":%lu,"
                      "\"leaf\":%lu,\"mask\":%lu,\"progress_permille\":%lu}",
                      f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        EXPECT_EQ(again, line); // nothing but the fields, in their order
        const unsigned long tick = f[0];
        // A tick lower than the previous line's marks the reboot; for example, 9000 followed by
        // 300 counts one restart.
        restarts += count > 0 && tick < previous ? 1 : 0;
        // At most a line every 500 ticks, but for the last line at the run's end.
        const bool last = lines.peek() == std::char_traits<char>::eof();
        // Spacing is checked only between ascending ticks that are not the last line. 1000 then
        // 1500 passes and 1000 then 1499 fails; the drop across the reboot and the closing line
        // are exempt.
        if (count > 0 && tick >= previous && !last) {
            EXPECT_GE(tick - previous, 500u) << line;
        }
        previous = tick;
        ++count;
    }
    // Exactly one drop means exactly one reboot's worth of lines was appended.
    EXPECT_EQ(1, restarts);
    // The resume only appends: the lines written before the cut are unchanged at the start of the
    // file.
    EXPECT_EQ(events.substr(0, events_at_cut.size()), events_at_cut);
    // rfind looks for the completed state among the last lines, written after the final step.
    EXPECT_NE(std::string::npos,
              events.rfind("\"workflow\":6,\"reason\":0,\"step\":10,\"leaf\":0,\"mask\":1023"));
    std::printf("evidence: %d event lines, manifest %s", count, manifest.c_str());

    const std::string results = drive_file(at + "RESULTS.JSON");
    std::string expected_results =
        "{\"schema\":\"tlq-sdq-489-results/v1\",\"run_id\":" + std::to_string(run) +
        ",\"firmware_version\":\"Version 00-05-00\",\"srec_image_sha256\":\"" + code.substr(0, 64) +
        "\",\"workflow\":6,\"reason\":0,\"completed_mask\":1023,\"results\":[";
    // Ten results in step order. Only index 7 differs, the step the summary lists as entry 8 and
    // shows as BYPASSED in FAST mode.
    for (int step = 0; step < 10; ++step) {
        expected_results +=
            std::string(step == 0 ? "" : ",") + (step == 7 ? "{\"technical\":0,\"method\":0,\"reason\":17}"
                                                           : "{\"technical\":1,\"method\":1,\"reason\":0}");
    }
    expected_results += "]}\n";
    EXPECT_EQ(expected_results, results);
    const std::string summary = drive_file(at + "SUMMARY.TXT");
    for (const char* piece :
         {"RESULT: PASS\r\nMode: FAST - service 487 bypassed\r\n", "CID continuity: MATCH\r\n",
          " 7. 486 Controlled power recovery           PASS\r\n",
          " 8. 487 Endurance qualification             BYPASSED\r\n",
          "10. 481 Final SD identity                   PASS\r\n"}) {
        EXPECT_NE(std::string::npos, summary.find(piece)) << piece << summary;
    }
    EXPECT_NE(std::string::npos, summary.find("Evidence folder: " + std::string(folder) + "\r\n"));

    // Line ends: CR LF in the texts for people, LF alone in the JSON files.
    const auto bare_line_feeds = [](const std::string& text) {
        // Counts line feeds not preceded by a carriage return; "a\r\nb\n" gives 1.
        int n = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            n += text[i] == '\n' && (i == 0 || text[i - 1] != '\r') ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(0, bare_line_feeds(summary));
    // Besides being CR LF only, the summary must have exactly 41 line ends.
    EXPECT_EQ(41, std::count(summary.begin(), summary.end(), '\n'));
    EXPECT_EQ(0, bare_line_feeds(drive_file("/LATEST.TXT")));
    EXPECT_EQ(0, bare_line_feeds(drive_file("/RUNS.CSV")));
    for (const std::string& json : {plan, events, results, manifest}) {
        EXPECT_EQ(std::string::npos, json.find('\r'));
    }

    // The host's check of the drive: complete; with one file changed, not.
    const std::string check = std::string("bash ") + TLQ_EVIDENCE_CHECK + " '" + drive + "'; echo exit=$?";
    const std::string good = run_output(check);
    EXPECT_NE(std::string::npos, good.find(std::string(folder) + ": evidence complete\nexit=0")) << good;
    // Dropping the last two bytes, the summary's final CR LF, makes the file's digest differ from
    // the one in the manifest.
    TempDir::write(dir.file("changed.txt"), summary.substr(0, summary.size() - 2));
    ASSERT_TRUE(sim::usb_drive_put(drive, dir.file("changed.txt"), at + "SUMMARY.TXT"));
    const std::string bad = run_output(check);
    EXPECT_NE(std::string::npos, bad.find("differs from the manifest")) << bad;
    EXPECT_NE(std::string::npos, bad.find("evidence NOT complete\nexit=1")) << bad;

    // The run index has one row (the resume adds none), the pointer names the folder.
    const std::string runs = drive_file("/RUNS.CSV");
    // Two line ends in all after both boots, and the row names this run's folder and files.
    EXPECT_EQ(2, std::count(runs.begin(), runs.end(), '\n')) << runs;
    EXPECT_NE(std::string::npos,
              runs.find("," + std::to_string(run) + "," + folder + ",SUMMARY.TXT,DONE.OK\r\n"));
    EXPECT_NE(
        std::string::npos,
        drive_file("/LATEST.TXT").find("The run is complete only when " + std::string(folder) + "\\DONE.OK"));
}

// The drive pulled while the run records: INCOMPLETE with 0x11 at once (the removal notification
// publishes it), the folder holds the plan and the lines written so far and no DONE.OK.
TEST_F(EvidenceRunBoot, DrivePulledMidRun) {
    // A different fill byte than the first test gives each test its own blank card.
    const std::string card = blank_card("card.img", 0x94);
    FirmwareScenario s;
    s.run_for = 120 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        start_run_with_evidence();
        wait_until(
            [] { return gJrwSdQualificationUsbEvidenceStatus.State == JRW_SDQ_USB_EVIDENCE_RECORDING; });
        // A 1000-tick pause while recording leaves room for the two snapshots asserted below.
        tx_thread_sleep(1000);
        report_evidence("before.");
        // The removal is a hardware event at the current time, so it reaches the firmware as a
        // device removal, not as a call from this thread.
        sim::clock().schedule_hardware(
            sim::clock().now(), 0, [](void*) { sim::board().usb().remove(); }, nullptr, "pull");
        // The state is read as soon as the mount flag drops, within 500 ticks, so the INCOMPLETE
        // verdict must already be published by then.
        wait_until([] { return gIsUsbStickMounted == 0u; }, 500);
        report_evidence("pulled.");
        tx_thread_sleep(500);
        report_qualification("after.");
        report_evidence("after.");
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_RECORDING, value("before.evidence"));
    EXPECT_GE(value("before.snapshots"), 2);
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, value("pulled.evidence"));
    EXPECT_EQ(0x11, value("pulled.evidence_status"));
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, value("after.evidence"));
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, value("after.usb_state_seen"));
    char folder[16];
    std::snprintf(folder, sizeof(folder), "/SDQ%08llX/", value("after.run"));
    EXPECT_FALSE(drive_file(std::string(folder) + "PLAN.JSON").empty());
    const std::string events = drive_file(std::string(folder) + "EVENTS.NDJ");
    // Every snapshot taken before the pull is on the drive as one line, and nothing was written
    // after it.
    EXPECT_EQ(value("before.snapshots"), std::count(events.begin(), events.end(), '\n'));
    EXPECT_TRUE(drive_file(std::string(folder) + "DONE.OK").empty());
}

// A full drive: the preflight refuses it (10) and writes nothing; the run waiting for its
// evidence ends blocked for the drive's capacity.
TEST_F(EvidenceRunBoot, FullDriveBlocksTheRun) {
    // The image is filled before the boot, so the drive is already full when the run asks for
    // evidence.
    ASSERT_TRUE(sim::usb_drive_fill(drive));
    const std::string card = blank_card("card.img", 0x95);
    FirmwareScenario s;
    s.run_for = 60 * kS;
    s.before_start = [card] { sim::board().sd_card().insert(card); };
    s.extra_thread = [] {
        start_run_with_evidence();
        wait_until(qualification_ended, 3000);
        tx_thread_sleep(20);
        report_qualification("end.");
        report_evidence("end.");
    };
    ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
    EXPECT_EQ(JRW_SDQ_USB_EVIDENCE_INCOMPLETE, value("end.evidence"));
    EXPECT_EQ(10, value("end.evidence_status"));
    EXPECT_EQ(JRW_SDQ_WORKFLOW_BLOCKED, value("end.workflow"));
    EXPECT_EQ(JRW_SDQ_REASON_USB_EVIDENCE_CAPACITY, value("end.reason"));
    // No step completed: the block happened before the first step.
    EXPECT_EQ(0, value("end.mask"));
    EXPECT_EQ(JRW_SDQ_DISPOSITION_TECHNICAL_INCOMPLETE, value("end.disposition"));
    // A bare listing of the image's root. Stderr is merged so an mtools error shows in the failure
    // message.
    const std::string listing = run_output("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + drive + "' ::/ 2>&1");
    EXPECT_NE(std::string::npos, listing.find("FILLER")) << listing;
    // Neither a run folder nor the run index may appear; the refused preflight wrote nothing to
    // the drive.
    EXPECT_EQ(std::string::npos, listing.find("SDQ")) << listing;
    EXPECT_EQ(std::string::npos, listing.find("RUNS.CSV")) << listing;
}

} // namespace
} // namespace tlq::test
