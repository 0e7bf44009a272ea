// Pieces of the start-up on their own: the hardware-version straps and the USB host stack's
// change callbacks.
#include <gtest/gtest.h>

#include <cstring>

#include "synergy_gen/common_data.h"
#include "core/hal_entry.h"
#include "platform/usb/host/ux_host.h"
#include "sim/board/board.h"

namespace {

// Each strap pulled low sets its own bit: P008 is bit 0, P009 bit 1, P010 bit 2, so P008 and P010
// low give 1 + 4 = 5.
TEST(HardwareVersion, StrapsReadLowSetTheirBits) {
    struct Case {
        bool p008_low, p009_low, p010_low;
        std::uint32_t version;
    };
    for (const Case c :
         {Case{false, false, false, 0}, Case{true, false, false, 1}, Case{false, true, false, 2},
          Case{false, false, true, 4}, Case{true, false, true, 5}, Case{true, true, true, 7}}) {
        // The port takes the pin's level, the inverse of "low", so a strap that reads low is
        // driven as false.
        sim::board().ports().set_input(sim::kPinStrap0, !c.p008_low);
        sim::board().ports().set_input(sim::kPinStrap1, !c.p009_low);
        sim::board().ports().set_input(sim::kPinStrap2, !c.p010_low);
        EXPECT_EQ(c.version, bsp_read_hw_version());
    }
}

class UsbChange : public ::testing::Test {
  protected:
    // Each test starts from a reset host stack, then checks that the common start registered the
    // firmware's change callback and that the storage class is found.
    void SetUp() override {
        tlq::host::ux_host_reset();
        ux_common_init0();
        ASSERT_EQ(UX_SUCCESS, ux_host_stack_class_get(UX_HOST_CLASS_STORAGE_NAME, &storage));
        ASSERT_EQ(&ux_system_host_change_function, tlq::host::ux_host_change_function());
    }
    // Reads the insertion semaphore's count without taking it, so the count stays as the
    // notifications left it.
    static ULONG insertions() {
        ULONG count = 0;
        tx_semaphore_info_get(&ux_host_storage_semaphore_insertion, nullptr, &count, nullptr, nullptr,
                              nullptr);
        return count;
    }
    UX_HOST_CLASS* storage = nullptr;
    // Only the drive's address matters: it is the instance the handler is expected to store and
    // clear.
    UX_HOST_CLASS_STORAGE drive = {};
};

TEST_F(UsbChange, StorageInsertionAndRemovalReachTheStorageHandler) {
    EXPECT_EQ(UX_SUCCESS, tlq::host::ux_host_notify(UX_DEVICE_INSERTION, storage, &drive));
    EXPECT_EQ(&drive, g_ux_new_host_storage_instance);
    EXPECT_EQ(1u, insertions());
    // Removal clears the stored instance but leaves the semaphore's count at one.
    EXPECT_EQ(UX_SUCCESS, tlq::host::ux_host_notify(UX_DEVICE_REMOVAL, storage, &drive));
    EXPECT_EQ(nullptr, g_ux_new_host_storage_instance);
    EXPECT_EQ(1u, insertions());
}

TEST_F(UsbChange, OtherClassesAndClasslessEventsDoNotReachIt) {
    UX_HOST_CLASS hid = {};
    std::strcpy(hid.ux_host_class_name, "ux_host_class_hid");
    // Only the storage class is handled; a HID insertion and a connection with no class both leave
    // the instance null and post nothing.
    EXPECT_EQ(UX_SUCCESS, tlq::host::ux_host_notify(UX_DEVICE_INSERTION, &hid, &drive));
    EXPECT_EQ(UX_SUCCESS, tlq::host::ux_host_notify(UX_DEVICE_CONNECTION, nullptr, &drive));
    EXPECT_EQ(nullptr, g_ux_new_host_storage_instance);
    EXPECT_EQ(0u, insertions());
}

TEST_F(UsbChange, MediaOfADriveIsItsClassSlot) {
    UX_HOST_CLASS_STORAGE_MEDIA* slot = nullptr;
    FX_MEDIA* media = nullptr;
    // A drive in no class slot is unknown; once slot 0 names it, the slot's own address is also
    // the media returned.
    EXPECT_EQ(UX_HOST_CLASS_INSTANCE_UNKNOWN, ux_system_host_storage_fx_media_get(&drive, &slot, &media));
    auto* slots = static_cast<UX_HOST_CLASS_STORAGE_MEDIA*>(storage->ux_host_class_media);
    slots[0].ux_host_class_storage_media_storage = &drive;
    ASSERT_EQ(UX_SUCCESS, ux_system_host_storage_fx_media_get(&drive, &slot, &media));
    EXPECT_EQ(&slots[0], slot);
    EXPECT_EQ(static_cast<void*>(slot), static_cast<void*>(media));
}

TEST_F(UsbChange, InsertionSemaphoreIsCreatedOnce) {
    tlq::host::ux_host_notify(UX_DEVICE_INSERTION, storage, &drive);
    // Re-running the common start must not recreate the semaphore, or the pending insertion would
    // be lost.
    ux_common_init0(); // a second start keeps the semaphore and its count
    EXPECT_EQ(1u, insertions());
}

} // namespace
