// The firmware update on the whole running firmware, with an image from the packer on a simulated
// drive: staging in the QSPI flash, its verification, the code-flash rewrite from RAM and the
// reset; each failure with its progress value and what it leaves; power cuts during the staging.
#include <cstring>
#include <filesystem>
#include <functional>

#include "misc/MiscAudioPlayer.h"
#include "sim/core/power.h"
#include "tests/usb/usb_image_job_fixture.h"
#include "usb/CodeFlashUpdate.h"
#include "usb/ImxUsbMetrics.h"
#include "usb/UpdateFirmware.h"
#include "usb/UsbService.h"

namespace {

using sim::kSecond;
using tlq::test::FirmwareScenario;
using tlq::test::pattern_bytes;
using tlq::test::report_value;
using tlq::test::reported;

constexpr std::uint32_t kSoundArea = 0x480000; // QSPI offset of the sound area
constexpr std::uint32_t kSoundAreaBytes = 0x400000;
constexpr std::uint32_t kUpdateArea = 0x900000; // every byte an update may write
constexpr std::uint32_t kClipBytes = 0x300000;  // clip 0 of the unit: about 36 s
constexpr sim::Nanos kRequestAt = 5 * kSecond;

class UpdateFirmwareTest : public tlq::test::UsbImageJobTest {
  protected:
    void SetUp() override {
        UsbImageJobTest::SetUp();
        code = pattern_bytes(kCodeBytes, 0xC0DE1234u);
        sound = pattern_bytes(0x20000, 0x50D50D5u);
    }

    // The QSPI flash of a unit in service: what an earlier update staged, and a clip in the
    // sound area long enough to be playing when the update starts.
    static void fill_qspi() {
        std::uint8_t* nor = sim::board().qspi_nor().array();
        const std::string old = pattern_bytes(kUpdateArea, 0x0DDBA11u);
        std::memcpy(nor, old.data(), old.size());
        std::memset(nor + kSoundArea, 0, 0x800);
        const std::uint32_t start = START_ADDR_AUDIO_FILES;
        std::memcpy(nor + (START_ADDR_AUDIO_INDEX - 0x60000000u), &start, 4);
        std::memcpy(nor + (START_ADDR_AUDIO_LENGTHS - 0x60000000u), &kClipBytes, 4);
    }

    // A scenario that plays clip 0 and requests the update of the first listed image.
    static FirmwareScenario update_scenario(sim::Nanos run_for) {
        FirmwareScenario s;
        s.run_for = run_for;
        s.before_start = fill_qspi;
        s.at.push_back({kRequestAt - kSecond / 2, [] {
                            gCurrentSound = 0;
                            gAudioControlState = AUDIO_START_PLAYING;
                        }});
        s.at.push_back({kRequestAt, [] {
                            gUpdateFileNameIndex = 0;
                            gIsUpdateCode = 1;
                        }});
        return s;
    }

    // A new unit (its data folder removed) and the update scenario with `arm` run in the boot
    // before the kernel starts.
    FirmwareScenario armed_update_on_new_unit(sim::Nanos run_for, std::function<void()> arm) {
        std::filesystem::remove_all(dir.file("unit"));
        FirmwareScenario s = update_scenario(run_for);
        s.before_start = [arm = std::move(arm)] {
            fill_qspi();
            arm();
        };
        return s;
    }

    // Reports the metrics record the update left in no-init RAM, from a warm boot after it.
    std::string metrics_after_reset() {
        FirmwareScenario s;
        s.run_for = kSecond / 10;
        s.before_start = [] {
            report_value("magic", gImxUsbMetrics.Magic);
            report_value("operation", gImxUsbMetrics.Operation);
            report_value("result", gImxUsbMetrics.Result);
            report_value("image_bytes", gImxUsbMetrics.ImageBytes);
            report_value("staging_bytes", gImxUsbMetrics.StagingReadBytes);
            report_value("preflight_bytes", gImxUsbMetrics.PreflightReadBytes);
            report_value("staging_max", gImxUsbMetrics.StagingMaxReadBytes);
        };
        boot(std::move(s), sim::ResetKind::Warm);
        return harness.report();
    }

    std::string code;
    std::string sound;
};

// The image is staged, verified and installed: the unit resets, and its code flash then holds
// the image's code bytes; the staged copy and the sound image stay in the QSPI flash.
TEST_F(UpdateFirmwareTest, InstallsTheImageAndResets) {
    put_image("NEW.IMX", code, sound);
    FirmwareScenario s = update_scenario(200 * kSecond);
    s.at.push_back({kRequestAt, [] { report_value("playing_at_request", mIsAudioPlaying); }});
    s.at.push_back({kRequestAt + 10 * kSecond, [] {
                        report_value("stopped_for_qspi", mAudioClipsStoppedForQspi);
                        report_value("cut_short", mAudioClipsCutShort);
                    }});
    // Well inside the rewrite: no flash command was given while an interrupt could be taken.
    s.at.push_back(
        {kRequestAt + 50 * kSecond, [] {
             report_value("pe_entries", static_cast<long long>(sim::board().code_flash().stats().pe_entries));
             report_value(
                 "irq_commands",
                 static_cast<long long>(sim::board().code_flash().stats().commands_with_interrupts_enabled));
         }});
    const sim::BootResult result = boot(std::move(s));
    const std::string r = harness.report();
    ASSERT_EQ(sim::BootEnd::SoftwareReset, result.end) << r;
    EXPECT_EQ(1, reported(r, "playing_at_request"));
    // The clip that played was stopped before the flash was touched, not cut short by it.
    EXPECT_EQ(1, reported(r, "stopped_for_qspi"));
    EXPECT_EQ(0, reported(r, "cut_short"));
    EXPECT_GT(reported(r, "pe_entries"), 10); // the rewrite is under way
    EXPECT_EQ(0, reported(r, "irq_commands"));

    EXPECT_TRUE(code_flash() == code);
    EXPECT_TRUE(qspi(0, kCodeBytes) == code);
    EXPECT_TRUE(qspi(kSoundArea, static_cast<std::uint32_t>(sound.size())) == sound);
    // The gap and the rest of the update area are left erased.
    EXPECT_EQ(std::string(kSoundArea - kCodeBytes, '\xFF'), qspi(kCodeBytes, kSoundArea - kCodeBytes));
    const std::uint32_t after_sound = kSoundArea + static_cast<std::uint32_t>(sound.size());
    EXPECT_EQ(std::string(kUpdateArea - after_sound, '\xFF'), qspi(after_sound, kUpdateArea - after_sound));

    const std::string m = metrics_after_reset();
    EXPECT_EQ(IMX_USB_METRICS_MAGIC, reported(m, "magic"));
    EXPECT_EQ(IMX_USB_OPERATION_UPDATE, reported(m, "operation"));
    EXPECT_EQ(IMX_USB_RESULT_SUCCESS, reported(m, "result"));
    const long long file_bytes = 256 + kCodeBytes + static_cast<long long>(sound.size());
    EXPECT_EQ(file_bytes, reported(m, "image_bytes"));
    EXPECT_EQ(file_bytes - 256, reported(m, "staging_bytes"));
    EXPECT_EQ(file_bytes, reported(m, "preflight_bytes"));
    EXPECT_EQ(1024, reported(m, "staging_max"));
}

// An image without a sound image: the code is installed and the sound area is left erased.
TEST_F(UpdateFirmwareTest, ImageWithoutSoundLeavesTheSoundAreaErased) {
    put_image("NOSOUND.IMX", code, "");
    ASSERT_EQ(sim::BootEnd::SoftwareReset, boot(update_scenario(200 * kSecond)).end) << harness.report();
    EXPECT_TRUE(code_flash() == code);
    EXPECT_EQ(std::string(kSoundAreaBytes, '\xFF'), qspi(kSoundArea, kSoundAreaBytes));
}

// The RAM routine refuses any key but the agreed one and then touches nothing; the update then
// ends as a failure, never as a success.
TEST_F(UpdateFirmwareTest, RefusedHandOverEndsAsFailure) {
    FirmwareScenario s;
    s.run_for = 3 * kSecond;
    s.at.push_back(
        {kSecond, [] {
             gGenericProgressPercent = 0;
             updateFirmwareHandOver(TLQ_UPDATE_VALIDATION_KEY ^ 1u);
             report_value("progress", gGenericProgressPercent);
             report_value("result", gImxUsbMetrics.Result);
             report_value("erases", static_cast<long long>(sim::board().code_flash().stats().erases));
             report_value("pe_entries", static_cast<long long>(sim::board().code_flash().stats().pe_entries));
         }});
    ASSERT_EQ(sim::BootEnd::Deadline, boot(std::move(s)).end);
    const std::string r = harness.report();
    EXPECT_EQ(GENERIC_PROGRESS_FAILED_OTHER, reported(r, "progress"));
    EXPECT_EQ(IMX_USB_RESULT_FAILED, reported(r, "result"));
    EXPECT_EQ(0, reported(r, "erases"));
    EXPECT_EQ(0, reported(r, "pe_entries"));
    EXPECT_TRUE(code_flash() == factory_code());
}

// Pulls the drive at the first read command for which `when` holds.
void pull_drive_when(std::function<bool()> when) {
    static std::function<bool()> condition;
    static bool pulled;
    condition = std::move(when);
    pulled = false;
    sim::board().usb().drive().on_command() = [](std::uint8_t opcode) {
        if (opcode == 0x28 && !pulled && condition()) {
            pulled = true;
            sim::clock().schedule_hardware(
                sim::clock().now(), 0, [](void*) { sim::board().usb().remove(); }, nullptr, "pull");
        }
    };
}

// Every failure before the hand-over ends with its progress value and leaves the code flash as it
// was (the unit boots its current firmware), the QSPI flash in memory-window mode and the player
// released. The code image is staged and verified before the sound area is erased, so a failure
// up to that point keeps the alarm clips; a later one says they are lost.
TEST_F(UpdateFirmwareTest, FailuresBeforeTheHandOverKeepTheRunningFirmware) {
    struct Case {
        const char* name;
        std::function<void()> arm; // in the boot, before the kernel starts
        long long progress;
        bool clips_kept;
    };
    const Case cases[] = {
        {"drive pulled at the header read", [] { pull_drive_when([] { return gGenericProgressStep == 2; }); },
         GENERIC_PROGRESS_FAILED_CHECK, true},
        {"drive pulled in the preflight",
         [] {
             pull_drive_when(
                 [] { return gGenericProgressStep == 3 && gImxUsbMetrics.PreflightReadCalls > 2000; });
         },
         GENERIC_PROGRESS_FAILED_CHECK, true},
        {"drive pulled while the code image is staged",
         [] { pull_drive_when([] { return gGenericProgressStep == 5 && gGenericProgressPercent >= 50; }); },
         GENERIC_PROGRESS_FAILED_CHECK, true},
        {"drive pulled while the sound image is staged",
         [] {
             pull_drive_when([] {
                 return gGenericProgressStep == 6 && gImxUsbMetrics.StagingReadBytes > kCodeBytes + 0x8000u;
             });
         },
         GENERIC_PROGRESS_FAILED_CHECK, false},
        {"QSPI erase that never ends", [] { sim::board().qspi_nor().timing().sector_erase = 3600 * kSecond; },
         GENERIC_PROGRESS_FAILED_CHECK, true},
        {"staged code image read back wrong",
         [] {
             sim::board().qspi_nor().faults().stuck_address = 0x123456;
             sim::board().qspi_nor().faults().stuck_mask = 0x10;
         },
         GENERIC_PROGRESS_FAILED_CHECK, true},
    };
    put_image("NEW.IMX", code, sound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareScenario s = armed_update_on_new_unit(90 * kSecond, c.arm);
        s.at_end = [] {
            sim::board().usb().drive().on_command() = nullptr;
            sim::board().qspi_nor().faults() = {};
            report_value("progress", gGenericProgressPercent);
            report_value("clips_lost", gUsbSoundClipsLost);
            report_value("direct_mode", sim::board().qspi().direct_mode());
            report_value("hold", gAudioQspiHoldRequest);
            report_value("result", gImxUsbMetrics.Result);
            report_value("pe_entries", static_cast<long long>(sim::board().code_flash().stats().pe_entries));
        };
        const sim::BootResult result = boot(std::move(s));
        const std::string r = harness.report();
        ASSERT_EQ(sim::BootEnd::Deadline, result.end) << r;
        EXPECT_EQ(c.progress, reported(r, "progress"));
        EXPECT_EQ(c.clips_kept ? 0 : 1, reported(r, "clips_lost"));
        EXPECT_EQ(0, reported(r, "direct_mode"));
        EXPECT_EQ(0, reported(r, "hold"));
        EXPECT_EQ(IMX_USB_RESULT_FAILED, reported(r, "result"));
        EXPECT_EQ(0, reported(r, "pe_entries"));
        EXPECT_TRUE(code_flash() == factory_code());
        const std::string clips =
            pattern_bytes(kUpdateArea, 0x0DDBA11u).substr(kSoundArea + 0x800, kClipBytes);
        EXPECT_EQ(c.clips_kept, qspi(kSoundArea + 0x800, kClipBytes) == clips);
    }
    sim::board().qspi_nor().timing() = {};
}

// A code-flash failure inside the RAM routine cannot be reported: the unit halts with interrupts
// disabled until the watchdog (started by the System Monitor) resets it, and the partly written
// code flash decides what runs. A locked first block halts it before anything is erased.
TEST_F(UpdateFirmwareTest, CodeFlashFailureInsideTheRewriteHaltsTheUnit) {
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::uint32_t blocks_rewritten; // blocks holding the new image afterwards
    };
    const Case cases[] = {
        {"block 0 locked", [] { sim::board().code_flash().set_locked(0, true); }, 0},
        {"program error in block 20", [] { sim::board().code_flash().faults().program_fails_block = 20; },
         20},
        {"erase error in block 100", [] { sim::board().code_flash().faults().erase_fails_block = 100; }, 100},
    };
    put_image("NEW.IMX", code, sound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareScenario s = armed_update_on_new_unit(200 * kSecond, c.arm);
        const sim::BootResult result = boot(std::move(s));
        EXPECT_EQ(sim::BootEnd::WatchdogReset, result.end) << harness.report();
        const std::string flash = code_flash();
        const std::uint32_t boundary = sim::CodeFlash::block_start(static_cast<int>(c.blocks_rewritten));
        EXPECT_TRUE(flash.substr(0, boundary) == code.substr(0, boundary));
        EXPECT_FALSE(flash == code);
        sim::board().code_flash().faults() = {};
    }
}

// Power fails at an erase or a page program of the staging: the next boot runs the firmware the
// unit had, with its code flash untouched.
TEST_F(UpdateFirmwareTest, PowerCutDuringTheStagingKeepsTheCurrentFirmware) {
    struct Cut {
        sim::NvOp op;
        std::uint64_t at;
    };
    // Erases: 64 of the staging area, then 80 of the gap and the sound area. Programs: 16384 pages
    // of code, then the sound image's pages.
    const Cut cuts[] = {{sim::NvOp::Erase, 1},     {sim::NvOp::Erase, 64},         {sim::NvOp::Erase, 72},
                        {sim::NvOp::Erase, 144},   {sim::NvOp::Write, 1},          {sim::NvOp::Write, 9000},
                        {sim::NvOp::Write, 16384}, {sim::NvOp::Write, 16385 + 200}};
    put_image("NEW.IMX", code, sound);
    for (const Cut& cut : cuts) {
        SCOPED_TRACE((cut.op == sim::NvOp::Erase ? "erase " : "program ") + std::to_string(cut.at));
        sim::PowerCutPlan plan;
        plan.armed = true;
        plan.device = sim::NvDevice::QspiNor;
        plan.count_writes = cut.op == sim::NvOp::Write;
        plan.count_erases = cut.op == sim::NvOp::Erase;
        plan.at_operation = cut.at;
        FirmwareScenario s = armed_update_on_new_unit(120 * kSecond, [plan] { sim::power().set_plan(plan); });
        EXPECT_EQ(sim::BootEnd::PowerCut, boot(std::move(s)).end);
        sim::power().set_plan({});
        EXPECT_TRUE(code_flash() == factory_code());

        FirmwareScenario after;
        after.run_for = 10 * kSecond;
        after.at_end = [] {
            report_value("mounted", gIsUsbStickMounted);
            report_value("pe_entries", static_cast<long long>(sim::board().code_flash().stats().pe_entries));
        };
        EXPECT_EQ(sim::BootEnd::Deadline, boot(std::move(after)).end);
        EXPECT_EQ(1, reported(harness.report(), "mounted"));
        EXPECT_EQ(0, reported(harness.report(), "pe_entries"));
        EXPECT_TRUE(code_flash() == factory_code());
    }
}

} // namespace
