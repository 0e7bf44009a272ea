// The SD card's FAT media over the SD card's block media: the start-up open of "g_fx_media_sd"
// mounts a FAT card (partitioned or not) and reads and writes it; a card without a FAT volume
// fails the open, reaches the error callback and leaves the block media closed for the raw probe.
#include <gtest/gtest.h>

#include "core/AppVariables.h"
#include "sf_el_fx.h"
#include "synergy_gen/common_data.h"
#include "tests/platform/fs/fat_support.h"
#include "tests/platform/sdmedia/sd_card_slot.h"

namespace tlq::test {
namespace {

class SdFatMedia : public SdCardSlot {
  protected:
    void TearDown() override {
        if (g_fx_media_sd.fx_media_id == FX_MEDIA_ID) {
            fx_media_close(&g_fx_media_sd);
        }
        SdCardSlot::TearDown();
    }
};

TEST_F(SdFatMedia, AFatCardOpensAtStartUpAndIsReadAndWritten) {
    for (const ImageSpec& spec : {ImageSpec{16, 16384}, ImageSpec{32, 40960, 1, 2048}}) {
        SCOPED_TRACE(spec.name());
        // mkfs.fat on the card image itself, then a file from mcopy.
        const std::uint64_t sectors = std::uint64_t{spec.kib} * 2 + spec.partition_at;
        const std::string card_image = make_image("card.img", sectors);
        ImageSpec on_card = spec;
        tlq::test::make_image(dir.file("scratch.img"),
                              on_card); // the same volume built apart, copied in below
        {
            const std::string volume = TempDir::read(dir.file("scratch.img"));
            std::string card = TempDir::read(card_image);
            card.replace(0, volume.size(), volume);
            TempDir::write(card_image, card);
        }
        const std::string host = dir.file("host.txt");
        TempDir::write(host, pattern(5000, 7));
        mcopy_in(card_image, spec, host, "/from mtools.txt");
        ASSERT_TRUE(card().insert(card_image));

        gSdCardLastStatus = 0xFFFFFFFFu;
        fx_media_init0();
        ASSERT_EQ(FX_MEDIA_ID, g_fx_media_sd.fx_media_id);
        EXPECT_EQ(0xFFFFFFFFu, gSdCardLastStatus); // no error callback
        EXPECT_EQ(spec.partition_at, g_fx_media_sd.fx_media_hidden_sectors);
        FX_FILE file{};
        ASSERT_EQ(FX_SUCCESS, fx_file_open(&g_fx_media_sd, &file, "\\FROM MTOOLS.TXT", FX_OPEN_FOR_READ));
        std::string got(5000, '\0');
        ULONG actual = 0;
        EXPECT_EQ(FX_SUCCESS, fx_file_read(&file, got.data(), 5000, &actual));
        EXPECT_EQ(pattern(5000, 7), got);
        ASSERT_EQ(FX_SUCCESS, fx_file_close(&file));
        // An unaligned buffer of several sectors goes through too.
        ASSERT_EQ(FX_SUCCESS, fx_file_create(&g_fx_media_sd, "\\written here.bin"));
        ASSERT_EQ(FX_SUCCESS, fx_file_open(&g_fx_media_sd, &file, "\\written here.bin", FX_OPEN_FOR_WRITE));
        const std::string bytes = " " + pattern(4096, 8);
        ASSERT_EQ(FX_SUCCESS, fx_file_write(&file, bytes.data() + 1, 4096));
        ASSERT_EQ(FX_SUCCESS, fx_file_close(&file));
        ASSERT_EQ(FX_SUCCESS, fx_media_close(&g_fx_media_sd));
        // Closing the media closed the block media: it opens again.
        EXPECT_EQ(SSP_SUCCESS, open());
        EXPECT_EQ(SSP_SUCCESS, close());
        card().remove();
        int code = -1;
        EXPECT_EQ(bytes.substr(1), mcopy_out(card_image, spec, "/written here.bin", &code));
        EXPECT_EQ(0, fsck(card_image, spec).code);
    }
}

TEST_F(SdFatMedia, ACardWithoutFatFailsTheOpenAndLeavesTheBlockMediaClosed) {
    insert("raw.img", 65536);
    gSdCardLastStatus = 0xFFFFFFFFu;
    fx_media_init0();
    EXPECT_NE(FX_MEDIA_ID, g_fx_media_sd.fx_media_id);
    EXPECT_EQ(FX_MEDIA_INVALID, gSdCardLastStatus);
    EXPECT_EQ(SSP_SUCCESS, open()); // not left open by the failed FAT open
    EXPECT_EQ(SSP_SUCCESS, close());
    // No card at all: the block media does not open.
    card().remove();
    fx_media_init0();
    EXPECT_EQ(FX_IO_ERROR, gSdCardLastStatus);
}

} // namespace
} // namespace tlq::test
