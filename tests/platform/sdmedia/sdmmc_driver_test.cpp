// The SD/MMC driver's kept card identity: taken at identification in card order with its CRC-7,
// read back by R_SDMMC_CidGet with the statuses callers rely on; and read afresh from the card by
// R_SDMMC_CidRead, which a pulled or swapped card does not answer.
#include <gtest/gtest.h>

#include <cstring>

#include "r_sdmmc.h"
#include "sd_card_slot.h"

namespace {

using tlq::test::SdCardSlot;

TEST(SdmmcCrc7, MatchesTheProtocolsCheckValue) {
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0x75, r_sdmmc_crc7(digits, 9));
    const std::uint8_t cmd0[] = {0x40, 0, 0, 0, 0};
    EXPECT_EQ(0x4A, r_sdmmc_crc7(cmd0, 5));
    EXPECT_EQ(0, r_sdmmc_crc7(nullptr, 0));
}

TEST(SdmmcIdentify, KeepsResponseBytesInCardOrderAndAppendsTheCrc) {
    sdmmc_instance_ctrl_t ctrl = {};
    ctrl.card_type = SDMMC_CARD_TYPE_SD;
    // Response bytes 0..14 (least significant first) are 0x10..0x1E: card order reverses them.
    const std::uint32_t response[4] = {0x13121110u, 0x17161514u, 0x1B1A1918u, 0x001E1D1Cu};
    r_sdmmc_card_identify(&ctrl, response);
    ASSERT_EQ(1, ctrl.cid.valid);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(0x1E - i, ctrl.cid.raw[i]) << i;
    }
    EXPECT_EQ(sim::sd_crc7(ctrl.cid.raw, 15) << 1 | 1, ctrl.cid.raw[15]);

    ctrl.card_type = SDMMC_CARD_TYPE_MMC;
    r_sdmmc_card_identify(&ctrl, response);
    EXPECT_EQ(0, ctrl.cid.valid);
}

TEST_F(SdCardSlot, OpenKeepsTheCardsCidAndCidGetAnswersByState) {
    sdmmc_ctrl_t* ctrl = g_sdmmc.p_ctrl;
    sdmmc_cid_t cid = {};
    EXPECT_EQ(SSP_ERR_ASSERTION, R_SDMMC_CidGet(nullptr, &cid));
    EXPECT_EQ(SSP_ERR_ASSERTION, R_SDMMC_CidGet(ctrl, nullptr));
    EXPECT_EQ(SSP_ERR_NOT_ENABLED, R_SDMMC_CidGet(ctrl, &cid));

    insert("a.img", 4096, 0xCAFE0001u);
    ASSERT_EQ(SSP_SUCCESS, open());
    ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidGet(ctrl, &cid));
    EXPECT_EQ(1, cid.valid);
    // The driver's own CRC-7 agrees with the card's register, byte for byte.
    EXPECT_EQ(0, std::memcmp(card().properties().cid.raw.data(), cid.raw, 16));

    // A swapped card is seen only by a new identification; until then the kept CID is the
    // first card's.
    ASSERT_TRUE(card().insert(make_image("b.img", 4096, 0xCAFE0002u)));
    ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidGet(ctrl, &cid));
    EXPECT_EQ(0, std::memcmp(sim::SdCid::make(0x1B, "SM", "EB1QT", 0x30, 0xCAFE0001u, 2021, 11).raw.data(),
                             cid.raw, 16));
    ASSERT_EQ(SSP_SUCCESS, close());
    EXPECT_EQ(SSP_ERR_NOT_ENABLED, R_SDMMC_CidGet(ctrl, &cid));
    ASSERT_EQ(SSP_SUCCESS, open());
    ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidGet(ctrl, &cid));
    EXPECT_EQ(0, std::memcmp(card().properties().cid.raw.data(), cid.raw, 16));
    EXPECT_EQ(0xCAFE0002u, card().properties().cid.serial());
    ASSERT_EQ(SSP_SUCCESS, close());

    // An eMMC device opens, but its identity is not kept.
    ASSERT_TRUE(card().insert(make_image("e.img", 4096, 3, sim::SdCardKind::Emmc)));
    ASSERT_EQ(SSP_SUCCESS, open());
    EXPECT_EQ(SSP_ERR_CARD_NOT_READY, R_SDMMC_CidGet(ctrl, &cid));
}

// The CID read afresh: the identified card answers with its register; a card pulled, or another
// card put in, answers nothing until a new identification (then the new card answers).
TEST_F(SdCardSlot, CidReadAsksTheIdentifiedCard) {
    sdmmc_ctrl_t* ctrl = g_sdmmc.p_ctrl;
    sdmmc_cid_t cid = {};
    EXPECT_EQ(SSP_ERR_ASSERTION, R_SDMMC_CidRead(nullptr, &cid));
    EXPECT_EQ(SSP_ERR_ASSERTION, R_SDMMC_CidRead(ctrl, nullptr));
    EXPECT_EQ(SSP_ERR_NOT_ENABLED, R_SDMMC_CidRead(ctrl, &cid));

    insert("a.img", 4096, 0xCAFE0001u);
    ASSERT_EQ(SSP_SUCCESS, open());
    ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidRead(ctrl, &cid));
    EXPECT_EQ(1, cid.valid);
    EXPECT_EQ(0, std::memcmp(card().properties().cid.raw.data(), cid.raw, 16));

    ASSERT_TRUE(card().insert(make_image("b.img", 4096, 0xCAFE0002u)));
    cid = {};
    EXPECT_EQ(SSP_ERR_TIMEOUT, R_SDMMC_CidRead(ctrl, &cid));
    EXPECT_EQ(0, cid.valid);
    card().remove();
    EXPECT_EQ(SSP_ERR_TIMEOUT, R_SDMMC_CidRead(ctrl, &cid));
    ASSERT_EQ(SSP_SUCCESS, close());

    ASSERT_TRUE(card().insert(make_image("c.img", 4096, 0xCAFE0003u)));
    ASSERT_EQ(SSP_SUCCESS, open());
    ASSERT_EQ(SSP_SUCCESS, R_SDMMC_CidRead(ctrl, &cid));
    EXPECT_EQ(0xCAFE0003u, card().properties().cid.serial());
    EXPECT_EQ(0, std::memcmp(card().properties().cid.raw.data(), cid.raw, 16));
    ASSERT_EQ(SSP_SUCCESS, close());

    // An eMMC device keeps no identity to read again.
    ASSERT_TRUE(card().insert(make_image("e.img", 4096, 3, sim::SdCardKind::Emmc)));
    ASSERT_EQ(SSP_SUCCESS, open());
    EXPECT_EQ(SSP_ERR_CARD_NOT_READY, R_SDMMC_CidRead(ctrl, &cid));
}

} // namespace
