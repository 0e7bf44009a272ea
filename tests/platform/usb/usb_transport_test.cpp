// The USB host stack over the simulated controller and drive: enumeration and removal, block
// reads and writes, the Bulk-Only transport's failure phases with their records, the session
// quarantine, and the block driver the FAT media is opened over.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/usb/usb_stack_fixture.h"
#include "tests/support/exploration.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::UsbDrive;
using tlq::test::UsbStackFixture;

class UsbTransport : public UsbStackFixture {};

// The insertion event comes first, then the capacity read fills the last sector number, so the
// test waits for both before it reads the capacity. Removal must both clear the live drive and
// make the instance fail class verification.
TEST_F(UsbTransport, DriveIsEnumeratedActivatedAndRemovedWithItsEvents) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    UX_HOST_CLASS_STORAGE* seen = nullptr;
    ULONG last_sector = 0;
    UX_DEVICE* device = nullptr;
    run(
        [&] {
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
            seen = live_drive();
            device = seen->ux_host_class_storage_device;
            ASSERT_TRUE(wait_for([&] { return seen->ux_host_class_storage_last_sector_number != 0; }));
            last_sector = seen->ux_host_class_storage_last_sector_number;
            EXPECT_EQ(UX_SUCCESS, ux_host_stack_class_instance_verify("ux_host_class_storage", seen));
            sim::board().usb().remove();
            ASSERT_TRUE(wait_for([&] { return live_drive() == nullptr; }));
            EXPECT_NE(UX_SUCCESS, ux_host_stack_class_instance_verify("ux_host_class_storage", seen));
        },
        3 * kSecond);
    ASSERT_NE(nullptr, seen);
    // The image's last sector is 2047, so it holds 2048 sectors of 512 bytes.
    EXPECT_EQ(2047u, last_sector);
    // Exactly two events are expected in order, insertion then removal, and both must name the
    // same storage instance that was seen live.
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(UX_DEVICE_INSERTION, events[0].event);
    EXPECT_STREQ("ux_host_class_storage", events[0].host_class->ux_host_class_name);
    EXPECT_EQ(seen, events[0].instance);
    // Attached 100 ms after the port was powered, then enumerated.
    EXPECT_GT(events[0].at, 100 * kMillisecond);
    EXPECT_LT(events[0].at, 200 * kMillisecond);
    EXPECT_EQ(UX_DEVICE_REMOVAL, events[1].event);
    EXPECT_EQ(seen, events[1].instance);
}

TEST_F(UsbTransport, SectorsWrittenAreReadBackAndReachTheImage) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    static UCHAR out[8 * 512];
    static UCHAR in[8 * 512];
    // The statuses start at 0xFFFF, so a call that never ran cannot pass as UX_SUCCESS.
    UINT write_status = 0xFFFF, read_status = 0xFFFF;
    sim::Nanos read_time = 0;
    run(
        [&] {
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
            for (unsigned i = 0; i < sizeof(out); ++i) {
                // The pattern varies byte by byte so that a shifted or misplaced sector shows. For
                // example, i = 40 gives 283, which is stored as 27.
                out[i] = static_cast<UCHAR>(i * 7 + 3);
            }
            write_status = ux_host_class_storage_media_write(live_drive(), 100, 8, out);
            const sim::Nanos start = sim::clock().now();
            read_status = ux_host_class_storage_media_read(live_drive(), 100, 8, in);
            read_time = sim::clock().now() - start;
        },
        2 * kSecond);
    EXPECT_EQ(UX_SUCCESS, write_status);
    EXPECT_EQ(UX_SUCCESS, read_status);
    EXPECT_EQ(0, std::memcmp(out, in, sizeof(out)));
    const std::string bytes = tlq::test::TempDir::read(image);
    // The write must reach the image file itself at byte offset 100 × 512 = 51200, not just a
    // cache that the read-back could have hit.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 100 * 512, out, sizeof(out)));
    // 4 KiB at the drive's read rate and the bus rate, plus the command and status transfers.
    EXPECT_GT(read_time, 4096 * (40 + 25));
    EXPECT_LT(read_time, 1 * kMillisecond);
}

// Each way a drive can fail a command, and what the transport and the block layer make of it.
TEST_F(UsbTransport, FailuresOfEachPhaseAreRecordedAndFailTheBlockOperation) {
    // Each case arms one fault on the next command only, then gives the expected read status, the
    // recorded phase, the quarantine flag and a minimum duration.
    struct Case {
        const char* name;
        void (*arm)(UsbDrive& drive);
        UINT status;         // of the block read
        uint32_t phase;      // failure record written (0: none)
        bool quarantined;    // the session is quarantined afterwards
        sim::Nanos at_least; // time the read took at least
    };
    // The three phase timeouts take at least 10 s and record phases 2, 5 and 7. The damaged status
    // wrapper records phase 8. A failed command, a phase error and a short transfer come back
    // through the wrapper or the length, so they record nothing (0).
    const Case cases[] = {
        {"command phase never completes",
         [](UsbDrive& d) { d.stop_answering_from_next_command(UsbDrive::Phase::Command); },
         UX_TRANSFER_TIMEOUT, 2, false, 10 * kSecond},
        {"data phase never completes",
         [](UsbDrive& d) { d.stop_answering_from_next_command(UsbDrive::Phase::Data); }, UX_TRANSFER_TIMEOUT,
         5, false, 10 * kSecond},
        {"status phase never completes",
         [](UsbDrive& d) { d.stop_answering_from_next_command(UsbDrive::Phase::Status); },
         UX_TRANSFER_TIMEOUT, 7, true, 10 * kSecond},
        {"status wrapper too short",
         [](UsbDrive& d) {
             // The counter plus one targets the read issued below, since nothing else runs on the
             // drive between arming and that read.
             d.faults().damage_at_command = d.counters().commands + 1;
             d.faults().csw_damage = UsbDrive::CswDamage::Length;
         },
         UX_ERROR, 8, false, 0},
        {"status wrapper signature",
         [](UsbDrive& d) {
             d.faults().damage_at_command = d.counters().commands + 1;
             d.faults().csw_damage = UsbDrive::CswDamage::Signature;
         },
         UX_ERROR, 8, false, 0},
        {"status wrapper tag",
         [](UsbDrive& d) {
             d.faults().damage_at_command = d.counters().commands + 1;
             d.faults().csw_damage = UsbDrive::CswDamage::Tag;
         },
         UX_ERROR, 8, false, 0},
        {"status wrapper residue",
         [](UsbDrive& d) {
             d.faults().damage_at_command = d.counters().commands + 1;
             d.faults().csw_damage = UsbDrive::CswDamage::Residue;
         },
         UX_ERROR, 8, false, 0},
        {"status wrapper status",
         [](UsbDrive& d) {
             d.faults().damage_at_command = d.counters().commands + 1;
             d.faults().csw_damage = UsbDrive::CswDamage::Status;
         },
         UX_ERROR, 8, false, 0},
        {"command failed",
         [](UsbDrive& d) {
             d.faults().fail_at_command = d.counters().commands + 1;
             // Wrapper status 1 is the Bulk-Only "command failed" value. Case "phase error" sets
             // 2, the phase-error value.
             d.faults().fail_status = 1;
         },
         UX_HOST_CLASS_STORAGE_SENSE_ERROR, 0, false, 0},
        {"phase error",
         [](UsbDrive& d) {
             d.faults().fail_at_command = d.counters().commands + 1;
             d.faults().fail_status = 2;
         },
         UX_HOST_CLASS_STORAGE_PHASE_ERROR, 0, false, 0},
        {"short transfer", [](UsbDrive& d) { d.faults().short_at_command = d.counters().commands + 1; },
         UX_HOST_CLASS_STORAGE_SHORT_TRANSFER, 0, false, 0},
    };
    // The 40 s budget per case covers a 10 s timeout plus the follow-up one-sector read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tearing down and setting up again gives each case a fresh drive, event list and
        // transport record. The first pass discards the setup the test started with.
        TearDown();
        SetUp();
        ASSERT_TRUE(sim::board().usb().insert(image));
        static UCHAR buffer[4 * 512];
        UINT status = 0xFFFF;
        uint32_t failures_before = 0;
        sim::Nanos took = 0;
        UINT next_status = 0xFFFF;
        sim::Nanos next_took = 0;
        UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC after{};
        run(
            [&] {
                ASSERT_TRUE(wait_for([] {
                    return live_drive() != nullptr &&
                           live_drive()->ux_host_class_storage_last_sector_number != 0;
                }));
                tx_thread_sleep(2);
                // The count is taken before arming, so a failure logged during enumeration does
                // not count against this case.
                failures_before = bot().ux_host_class_storage_bot_diagnostic_failure_count;
                c.arm(sim::board().usb().drive());
                const sim::Nanos start = sim::clock().now();
                status = ux_host_class_storage_media_read(live_drive(), 10, 4, buffer);
                took = sim::clock().now() - start;
                after = bot();
                const sim::Nanos next = sim::clock().now();
                // A second, undamaged read shows whether the session still accepts commands after
                // the failure.
                next_status = ux_host_class_storage_media_read(live_drive(), 11, 1, buffer);
                next_took = sim::clock().now() - next;
            },
            40 * kSecond);
        EXPECT_EQ(c.status, status);
        EXPECT_GE(took, c.at_least);
        EXPECT_EQ(UX_HOST_CLASS_STORAGE_BOT_DIAGNOSTIC_MAGIC,
                  after.ux_host_class_storage_bot_diagnostic_magic);
        if (c.phase != 0) {
            // A recorded failure raises the count by one and keeps the failed command's wrapper:
            // READ(10), flags 0x80 for a data-in transfer, and 4 × 512 = 2048 bytes.
            EXPECT_EQ(failures_before + 1, after.ux_host_class_storage_bot_diagnostic_failure_count);
            EXPECT_EQ(c.phase, after.ux_host_class_storage_bot_diagnostic_phase);
            EXPECT_EQ(0x28u, after.ux_host_class_storage_bot_diagnostic_cbw_command); // READ(10)
            EXPECT_EQ(0x80u, after.ux_host_class_storage_bot_diagnostic_cbw_flags);
            EXPECT_EQ(2048u, after.ux_host_class_storage_bot_diagnostic_cbw_data_length);
        } else {
            EXPECT_EQ(failures_before, after.ux_host_class_storage_bot_diagnostic_failure_count);
        }
        // Only the status-phase timeout quarantines. There the drive's state after the command is
        // unknown, while a timeout in the command or data phase leaves the session usable.
        EXPECT_EQ(c.quarantined ? 1u : 0u, after.ux_host_class_storage_bot_session_quarantined);
        EXPECT_EQ(c.quarantined ? 1u : 0u, after.ux_host_class_storage_bot_session_quarantine_count);
        if (c.quarantined) {
            // Further commands are refused at once, without bus traffic.
            EXPECT_EQ(UX_TRANSFER_TIMEOUT, next_status);
            EXPECT_LE(next_took, tlq::test::code_time_slack()); // the stack's own CPU time only
            EXPECT_GE(bot().ux_host_class_storage_bot_session_blocked_cbw_count, 1u);
        } else if (c.phase == 0 || c.phase == 8) {
            EXPECT_EQ(UX_SUCCESS, next_status); // the drive works again after the failure
        }
    }
}

TEST_F(UsbTransport, AFailedCommandFetchesItsSense) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    static UCHAR buffer[512];
    UINT status = 0;
    ULONG sense = 0;
    run(
        [&] {
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
            // Beyond the last sector: ILLEGAL REQUEST, logical block address out of range.
            status = ux_host_class_storage_media_read(live_drive(), 5000, 1, buffer);
            // The sense code packs key, ASC and ASCQ into one value: 0x05, 0x21 and 0x00 give
            // 0x052100.
            sense = live_drive()->ux_host_class_storage_sense_code;
        },
        2 * kSecond);
    EXPECT_EQ(UX_HOST_CLASS_STORAGE_SENSE_ERROR, status);
    EXPECT_EQ(0x052100u, sense);
}

TEST_F(UsbTransport, QuarantinedDriveStaysRefusedUntilItWasDetached) {
    UX_HOST_CLASS_STORAGE a = {};
    UX_HOST_CLASS_STORAGE b = {};
    // The transport record is shared by all sessions, so it is zeroed here to start the quarantine
    // counts at 0. The two instances are local and were never enumerated.
    std::memset(&bot(), 0, sizeof(bot()));
    EXPECT_EQ(&a, _ux_host_class_storage_bot_session_activate(&a));
    EXPECT_EQ(0u, _ux_host_class_storage_bot_session_is_quarantined(&a));
    // The first call returns 0 because the instance was not yet quarantined.
    EXPECT_EQ(0u, ux_host_class_storage_bot_session_quarantine(&a));
    EXPECT_EQ(1u, ux_host_class_storage_bot_session_quarantine(&a)); // already: counted once
    EXPECT_EQ(1u, bot().ux_host_class_storage_bot_session_quarantine_count);
    // The quarantine belongs to one instance: b, never quarantined, stays free.
    EXPECT_EQ(1u, _ux_host_class_storage_bot_session_is_quarantined(&a));
    EXPECT_EQ(0u, _ux_host_class_storage_bot_session_is_quarantined(&b));
    // Announced again without a removal: still refused.
    _ux_host_class_storage_bot_session_activate(&a);
    EXPECT_EQ(1u, _ux_host_class_storage_bot_session_is_quarantined(&a));
    // Another instance detaching arms nothing.
    _ux_host_class_storage_bot_session_detach(&b);
    EXPECT_EQ(0u, bot().ux_host_class_storage_bot_session_reattach_armed);
    // Detached, then activated again: free.
    _ux_host_class_storage_bot_session_detach(&a);
    // Only a detach of the quarantined instance itself arms the reattach. The activation after it
    // clears the quarantine.
    EXPECT_EQ(1u, bot().ux_host_class_storage_bot_session_reattach_armed);
    _ux_host_class_storage_bot_session_activate(&a);
    EXPECT_EQ(0u, _ux_host_class_storage_bot_session_is_quarantined(&a));
    // A null instance is returned unchanged, not activated.
    EXPECT_EQ(nullptr, _ux_host_class_storage_bot_session_activate(nullptr));
}

TEST_F(UsbTransport, DrivePulledDuringACommandFailsItWithoutWaitingForTheTimeOut) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    static UCHAR buffer[64 * 512];
    UINT status = 0;
    sim::Nanos took = 0;
    run(
        [&] {
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
            // 64 sectors are 32 KiB, which at 65 ns a byte take about 2.1 ms. A pull 500 µs after
            // the start therefore lands inside the read.
            sim::clock().schedule_hardware(
                sim::clock().now() + 500 * sim::kMicrosecond, 0, [](void*) { sim::board().usb().remove(); },
                nullptr, "pull");
            const sim::Nanos start = sim::clock().now();
            status = ux_host_class_storage_media_read(live_drive(), 0, 64, buffer);
            took = sim::clock().now() - start;
        },
        2 * kSecond);
    EXPECT_NE(UX_SUCCESS, status);
    // The bound is far below the 10 s phase timeouts, so the read must end on the removal, not on
    // a timeout.
    EXPECT_LT(took, 10 * kMillisecond);
    EXPECT_EQ(1u, count(UX_DEVICE_REMOVAL));
}

TEST_F(UsbTransport, VbusOffRemovesTheDriveAndOnBringsItBack) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    // The count is taken after insertion, so only the power-ups inside the run are compared.
    const std::uint64_t power_ups = sim::board().usb().drive().counters().power_ups;
    uint16_t dvstctr_on = 0, dvstctr_off = 0;
    run(
        [&] {
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
            dvstctr_on = R_USBHS->DVSTCTR0;
            // Clearing VBUSEN in DVSTCTR0 cuts the port power and the drive drops off. Setting it
            // again powers it and enumeration runs once more.
            R_USBHS->DVSTCTR0 = static_cast<uint16_t>(dvstctr_on & ~R_USB_DVSTCTR0_VBUSEN);
            dvstctr_off = R_USBHS->DVSTCTR0;
            ASSERT_TRUE(wait_for([] { return live_drive() == nullptr; }));
            R_USBHS->DVSTCTR0 = static_cast<uint16_t>(dvstctr_off | R_USB_DVSTCTR0_VBUSEN);
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
        },
        3 * kSecond);
    EXPECT_NE(0u, dvstctr_on & R_USB_DVSTCTR0_VBUSEN);
    EXPECT_EQ(0u, dvstctr_off & R_USB_DVSTCTR0_VBUSEN);
    EXPECT_EQ(2u, count(UX_DEVICE_INSERTION));
    EXPECT_EQ(1u, count(UX_DEVICE_REMOVAL));
    // One power-up comes when the run first powers the port, and one after VBUS returns, to match
    // the two insertions around one removal.
    EXPECT_EQ(power_ups + 2, sim::board().usb().drive().counters().power_ups);
}

TEST_F(UsbTransport, DeviceThatNeverEnumeratesIsAConnectionWithoutAClass) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    // The fault is set before the run starts, so the first enumeration already fails.
    sim::board().usb().drive().faults().enumeration_fails = true;
    run([] {}, 15 * kSecond);
    ASSERT_EQ(1u, count(UX_DEVICE_CONNECTION));
    // The connection event carries the bare device, with no class, because no class instance was
    // ever created. The device still got a handle but never reached the configured state.
    EXPECT_EQ(nullptr, events[0].host_class);
    const auto* device = static_cast<const UX_DEVICE*>(events[0].instance);
    EXPECT_NE(0u, device->ux_device_handle);
    EXPECT_NE(UX_DEVICE_CONFIGURED, device->ux_device_state);
    EXPECT_EQ(UX_DEVICE_ENUMERATION_FAILURE, _ux_system->ux_system_last_error);
}

// The block driver's requests against a live drive and after it left.
TEST_F(UsbTransport, BlockDriverServesTheMediaAndFailsWithIoErrors) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    // m and buffer are static so the capture-less request lambda below can name them.
    static FX_MEDIA m;
    static UCHAR buffer[2 * 512];
    struct Result {
        UINT init, boot, read, read_beyond, after_removal;
        ULONG total_sectors;
        uint32_t first_word;
    } r{};
    run(
        [&] {
            ASSERT_TRUE(wait_for([] {
                return live_drive() != nullptr && live_drive()->ux_host_class_storage_last_sector_number != 0;
            }));
            std::memset(&m, 0, sizeof(m));
            m.fx_media_driver_info = live_drive();
            // Each request fills the driver fields and calls the entry, then returns the status
            // the driver wrote. The 0xFFFF seed shows a request that left the status untouched.
            auto request = [](UINT what, ULONG sector, ULONG count) {
                m.fx_media_driver_request = what;
                m.fx_media_driver_logical_sector = sector;
                m.fx_media_driver_sectors = count;
                m.fx_media_driver_buffer = buffer;
                m.fx_media_driver_status = 0xFFFF;
                _ux_host_class_storage_driver_entry(&m);
                return m.fx_media_driver_status;
            };
            r.init = request(FX_DRIVER_INIT, 0, 0);
            // The driver's init reports the drive's capacity, last sector + 1 = 2048.
            r.total_sectors = m.fx_media_driver_total_sectors;
            r.boot = request(FX_DRIVER_BOOT_READ, 0, 1);
            r.read = request(FX_DRIVER_READ, 7, 2);
            std::memcpy(&r.first_word, buffer, 4);
            // Sectors 2047 and 2048 cross the last sector, so the read must fail as an I/O error.
            r.read_beyond = request(FX_DRIVER_READ, 2047, 2);
            UX_HOST_CLASS_STORAGE* gone = live_drive();
            sim::board().usb().remove();
            ASSERT_TRUE(wait_for([] { return live_drive() == nullptr; }));
            // live_drive is null after the removal, so the driver is handed the stale instance to
            // show that it refuses it.
            m.fx_media_driver_info = gone;
            r.after_removal = request(FX_DRIVER_READ, 7, 1);
        },
        3 * kSecond);
    EXPECT_EQ(FX_SUCCESS, r.init);
    EXPECT_EQ(2048u, r.total_sectors);
    EXPECT_EQ(FX_SUCCESS, r.boot);
    EXPECT_EQ(FX_SUCCESS, r.read);
    EXPECT_EQ(7u, r.first_word);
    EXPECT_EQ(FX_IO_ERROR, r.read_beyond);
    EXPECT_EQ(FX_IO_ERROR, r.after_removal);
}

TEST_F(UsbTransport, AbortRecordsTheTransferAndItsPipe) {
    ASSERT_TRUE(sim::board().usb().insert(image));
    run(
        [&] {
            ASSERT_TRUE(wait_for([] { return live_drive() != nullptr; }));
            tx_thread_sleep(2);
            // The data phase of a one-sector read never completes, so the stack aborts that
            // transfer after its timeout.
            sim::board().usb().drive().stop_answering_from_next_command(UsbDrive::Phase::Data);
            static UCHAR buffer[512];
            ux_host_class_storage_media_read(live_drive(), 1, 1, buffer);
        },
        15 * kSecond);
    const UX_HCD_SYNERGY_ABORT_DIAGNOSTIC& d = g_ux_hcd_synergy_abort_diagnostic;
    // The abort record holds the bulk IN endpoint 0x81 on pipe 1, the 512 requested bytes, and the
    // transfer still pending when it was aborted.
    EXPECT_EQ(UX_HCD_SYNERGY_ABORT_DIAGNOSTIC_MAGIC, d.ux_hcd_synergy_abort_diagnostic_magic);
    EXPECT_GE(d.ux_hcd_synergy_abort_diagnostic_count, 1u);
    EXPECT_EQ(0x81u, d.ux_hcd_synergy_abort_diagnostic_endpoint_address);
    EXPECT_EQ(1u, d.ux_hcd_synergy_abort_diagnostic_pipe_index);
    EXPECT_EQ(512u, d.ux_hcd_synergy_abort_diagnostic_requested_length);
    EXPECT_EQ(UX_TRANSFER_STATUS_PENDING, d.ux_hcd_synergy_abort_diagnostic_transfer_status);
    // A transfer whose endpoint has no pipe cannot be aborted and is reported as an unknown
    // endpoint handle.
    UX_TRANSFER orphan = {};
    UX_ENDPOINT no_pipe = {};
    orphan.ux_transfer_request_endpoint = &no_pipe;
    EXPECT_EQ(UX_ENDPOINT_HANDLE_UNKNOWN,
              ux_hcd_synergy_transfer_abort(
                  static_cast<UX_HCD_SYNERGY*>(
                      _ux_system_host->ux_system_host_hcd_array[0].ux_hcd_controller_hardware),
                  &orphan));
}

} // namespace
