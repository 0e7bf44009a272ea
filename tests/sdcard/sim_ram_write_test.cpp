// tlq-sim writes firmware RAM the way a debugger or a test host does: --write and --write-bytes
// are checked against the published globals when parsed, and land at their virtual instant from
// the event queue, in the boot that runs at that instant.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qualification/JrwLaneDiagnostic.h"
#include "qualification/JrwWrapDiagnostic.h"
#include "sdcard/SdCardInitialization.h"
#include "sim/board/firmware_boot.h"
#include "sim/program/options.h"
#include "tests/support/firmware_scenario.h"
#include "tests/support/sim_command_line.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;

bool parse(std::vector<std::string> args, sim::SimOptions& options, std::string& error) {
    return tlq::test::parse_sim_command_line(std::move(args), options, error);
}

TEST(RamWriteOptions, ParsedAndCheckedAgainstTheGlobals) {
    tlq::test::TempDir dir;
    tlq::test::TempDir::write(dir.file("mailbox.bin"), std::string(256, '\x5A'));
    tlq::test::TempDir::write(dir.file("big.bin"), std::string(257, '\x5A'));
    sim::SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--write", "gJrwWrapDiagnosticCommand=0x4A575250@1500ms", "--write",
                       "gJrwInitializationCommandMailbox+144:x2=a5A5@2s", "--write-bytes",
                       "gJrwInitializationCommandMailbox@3s=" + dir.file("mailbox.bin")},
                      options, error))
        << error;
    ASSERT_EQ(3u, options.writes.size());
    EXPECT_EQ("gJrwWrapDiagnosticCommand", options.writes[0].spec);
    EXPECT_EQ("0x4A575250", options.writes[0].value);
    EXPECT_EQ(1500 * kMillisecond, options.writes[0].at);
    EXPECT_EQ(2 * kSecond, options.writes[1].at);
    EXPECT_TRUE(options.writes[2].raw);
    EXPECT_EQ(256u, options.writes[2].bytes.size());

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--write", "gJrwWrapDiagnosticCommand=1"},                   // no time
             {"--write", "gJrwWrapDiagnosticCommand=1@soon"},              // bad time
             {"--write", "gNoSuchWord=1@1s"},                              // no such global
             {"--write", "gJrwWrapDiagnosticCommand=twelve@1s"},           // not a number
             {"--write", "gJrwInitializationCommandMailbox=1@1s"},         // a record needs +OFFSET:TYPE
             {"--write", "gJrwInitializationCommandMailbox+4:x2=123@1s"},  // three hex digits for two bytes
             {"--write", "gJrwInitializationCommandMailbox+254:u32=1@1s"}, // beyond the object
             {"--write-bytes", "gJrwInitializationCommandMailbox@1s=" + dir.file("missing.bin")},
             {"--write-bytes", "gJrwInitializationCommandMailbox@1s=" + dir.file("big.bin")},
             {"--write-bytes", "gJrwInitializationCommandMailbox+1@1s=" + dir.file("mailbox.bin")},
             {"--write-bytes", "gJrwInitializationCommandMailbox=" + dir.file("mailbox.bin")}}) {
        sim::SimOptions o;
        EXPECT_FALSE(parse(bad, o, error)) << bad[1];
        EXPECT_FALSE(error.empty()) << bad[1];
    }
}

// Writes land at their instant (between 1499 and 1501 ms here), in the boot that runs at that
// instant: a boot that starts 2 s into the run takes only the writes from 2 s on, 2 s earlier
// on its own clock.
TEST(RamWriteOptions, WritesLandAtTheirInstantInTheBootRunningThen) {
    tlq::test::TempDir dir;
    sim::board().config().data_dir = dir.path();
    sim::board().sd_card().remove();
    sim::SimOptions options;
    std::string error;
    ASSERT_TRUE(
        parse({"--write", "gJrwWrapDiagnosticCommand=77@1500ms", "--write", "gJrwLaneDiagnosticCommand=5@3s",
               "--write", "gJrwInitializationCommandMailbox+20:u32=0x01020304@3500ms"},
              options, error))
        << error;
    for (const sim::Nanos done_before : {sim::Nanos{0}, 2 * kSecond}) {
        SCOPED_TRACE(done_before);
        sim::BootHarness harness;
        harness.boot(sim::ResetKind::PowerOn, [&options, done_before] {
            sim::FirmwareRun run;
            run.run_for = 2 * kSecond;
            run.at_power_on = [&options, done_before] {
                sim::schedule_ram_writes(options.writes, done_before);
                for (const sim::Nanos t : {1499 * kMillisecond, 1501 * kMillisecond}) {
                    sim::clock().schedule_hardware(
                        t, 0,
                        [](void*) {
                            const long long ms = static_cast<long long>(sim::clock().now() / kMillisecond);
                            tlq::test::report_value("wrap" + std::to_string(ms), gJrwWrapDiagnosticCommand);
                            tlq::test::report_value("mailbox" + std::to_string(ms),
                                                    gJrwInitializationCommandMailbox.CommandSequence);
                        },
                        nullptr, "probe");
                }
            };
            run.at_end = [] { tlq::test::report_value("lane", gJrwLaneDiagnosticCommand); };
            sim::run_firmware(sim::ResetKind::PowerOn, run);
        });
        const std::string& report = harness.report();
        EXPECT_EQ(0, tlq::test::reported(report, "wrap1499"));
        EXPECT_EQ(done_before == 0 ? 77 : 0, tlq::test::reported(report, "wrap1501"));
        EXPECT_EQ(0, tlq::test::reported(report, "mailbox1499"));
        EXPECT_EQ(done_before == 0 ? 0 : 0x01020304, tlq::test::reported(report, "mailbox1501"));
        EXPECT_EQ(done_before == 0 ? 0 : 5, tlq::test::reported(report, "lane"));
    }
}

} // namespace
