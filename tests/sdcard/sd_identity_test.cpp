// The card identity decoded from the CID the driver kept, and the manufacturer names.
#include <gtest/gtest.h>

#include <set>

#include "sd_service_unit.h"

namespace {

using tlq::test::SdServiceUnit;

// One CID test case: the fifteen raw bytes put on the simulated card and the fields the service is
// expected to decode from them.
struct CidCase {
    const char* name;
    std::array<std::uint8_t, 15> raw; // bytes 0 to 14; byte 15 is the CRC-7 and end bit
    std::uint8_t manufacturer;
    const char* oem;
    const char* product;
    std::uint8_t revision_major;
    std::uint8_t revision_minor;
    std::uint32_t serial;
    std::uint16_t year;
    std::uint8_t month;
    // Expected validity flag: 0 in the cases whose month is 0 or 13, while the month field still
    // carries the value as read.
    std::uint8_t date_valid;
};

// Fixture that puts a card with a chosen CID in the slot and reads back the identity the service
// captured from the driver.
class Identity : public SdServiceUnit {
  protected:
    // The card in the slot has `raw`; the identity as the service decodes it after an open.
    S_SdCardIdentity capture(const std::array<std::uint8_t, 15>& raw, sim::SdCardKind kind) {
        // The seal call completes the CID's last byte, which the decoding test expects to be the
        // CRC-7 of bytes 0 to 14 shifted left one with the low bit set.
        sim::SdCardProperties p;
        std::copy(raw.begin(), raw.end(), p.cid.raw.begin());
        p.cid.seal();
        p.kind = kind;
        std::string error;
        const std::string path = dir.file("id.img");
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; a failed step still yields whatever identity was left.
        EXPECT_TRUE(sim::create_sd_image(path, 4096, p, error)) << error;
        EXPECT_TRUE(card().insert(path));
        EXPECT_EQ(SSP_SUCCESS, open());
        // The identity is taken while the driver is open; it is closed again at once, which the
        // eMMC test relies on for its second capture.
        captureSdCardIdentity();
        EXPECT_EQ(SSP_SUCCESS, close());
        return identity();
    }
};

TEST_F(Identity, FieldsAreDecodedAsTheCidSays) {
    const CidCase cases[] = {
        {"SanDisk card",
         {0x03, 'S', 'D', 'S', 'C', '1', '6', 'G', 0x80, 0x12, 0x34, 0x56, 0x78, 0x01, 0x76},
         0x03,
         "SD",
         "SC16G",
         8,
         0,
         0x12345678,
         2023,
         6,
         1},
        {"non-printable product bytes",
         {0x1B, 'S', 'M', 'E', 0x07, '1', 0x7F, 'T', 0x3A, 0, 0, 0, 1, 0x00, 0x0C},
         0x1B,
         "SM",
         "E?1?T",
         3,
         10,
         1,
         2000,
         12,
         1},
        {"month 0",
         {0x27, 'P', 'H', 'S', 'D', '3', '2', 'G', 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x50},
         0x27,
         "PH",
         "SD32G",
         1,
         0,
         0xFFFFFFFF,
         2021,
         0,
         0},
        {"month 13",
         {0x74, 'J', 'E', 'T', 'r', 'a', 'n', 's', 0x00, 0, 0, 0x10, 0, 0x0F, 0xFD},
         0x74,
         "JE",
         "Trans",
         0,
         0,
         0x1000,
         2255,
         13,
         0},
    };
    // Each case gets a fresh image and open, so no field can carry over from the previous case.
    for (const CidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const S_SdCardIdentity id = capture(c.raw, sim::SdCardKind::SdMemory);
        ASSERT_EQ(1u, id.Available);
        EXPECT_EQ(0u, id.DriverStatus);
        // The identity keeps all sixteen raw bytes: the fifteen given unchanged, then the sealed
        // CRC byte.
        EXPECT_EQ(0, std::memcmp(c.raw.data(), id.Raw, 15));
        EXPECT_EQ(sim::sd_crc7(c.raw.data(), 15) << 1 | 1, id.Raw[15]);
        EXPECT_EQ(c.manufacturer, id.ManufacturerId);
        EXPECT_STREQ(c.oem, id.OemApplicationId);
        EXPECT_STREQ(c.product, id.ProductName);
        EXPECT_EQ(c.revision_major, id.ProductRevisionMajor);
        EXPECT_EQ(c.revision_minor, id.ProductRevisionMinor);
        EXPECT_EQ(c.serial, id.SerialNumber);
        EXPECT_EQ(c.year, id.ManufacturingYear);
        EXPECT_EQ(c.month, id.ManufacturingMonth);
        EXPECT_EQ(c.date_valid, id.ManufacturingDateValid);
    }
}

// Bytes not listed in the braces are zero, as std::array aggregate initialization fills them.
TEST_F(Identity, EmmcAndClosedDriverLeaveTheIdentityClearedWithTheDriverStatus) {
    const S_SdCardIdentity emmc =
        capture({0x15, 'M', 'M', 'E', 'M', 'M', 'C', '1', 0x10}, sim::SdCardKind::Emmc);
    EXPECT_EQ(0u, emmc.Available);
    EXPECT_EQ(static_cast<std::uint32_t>(SSP_ERR_CARD_NOT_READY), emmc.DriverStatus);
    // capture closed the driver, so this capture reports the driver as not enabled rather than the
    // card as not ready.
    captureSdCardIdentity(); // the driver is closed now
    EXPECT_EQ(0u, identity().Available);
    EXPECT_EQ(static_cast<std::uint32_t>(SSP_ERR_NOT_ENABLED), identity().DriverStatus);
}

TEST(ManufacturerName, FirstRowOfTheIdOrUnknown) {
    EXPECT_STREQ("SanDisk/WD", SdCardManufacturerName(0x03));
    // An id absent from the table falls back to "Unknown", while 0xFF has a row of its own.
    EXPECT_STREQ("Unknown", SdCardManufacturerName(0x04));
    EXPECT_STREQ("Samsung", SdCardManufacturerName(0x1B));
    EXPECT_STREQ("Ambiguous (Numonyx legacy)", SdCardManufacturerName(0xFE));
    EXPECT_STREQ("Unknown/nonstandard", SdCardManufacturerName(0xFF));
    // 37 rows in ascending order, each id once.
    std::set<std::uint8_t> ids;
    // Strictly ascending ids also rule out duplicates, so the set holding 37 ids pins the table at
    // exactly 37 rows.
    for (std::uint32_t i = 0; i < SD_CARD_MANUFACTURER_COUNT; ++i) {
        ids.insert(gSdCardManufacturers[i].Mid);
        if (i > 0) {
            EXPECT_LT(gSdCardManufacturers[i - 1].Mid, gSdCardManufacturers[i].Mid);
        }
    }
    EXPECT_EQ(37u, ids.size());
}

// Bytes 32 to 126 pass through and every other byte becomes '?', as the product name in the
// non-printable case shows.
TEST(CidPrintable, PrintableAsciiOnly) {
    EXPECT_EQ(' ', sdCidPrintable(32));
    EXPECT_EQ('~', sdCidPrintable(126));
    for (std::uint8_t b : {0, 31, 127, 200, 255}) {
        EXPECT_EQ('?', sdCidPrintable(b)) << int(b);
    }
}

} // namespace
