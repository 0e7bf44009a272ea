// Writes the chart's columns of the earlier release 00.04.11 as its chart window holds them after
// it was built and loaded from the hour files of a card (the FAT card of a unit that ran the
// earlier release), for scripts/earlier-release-demo.sh to draw:
//   dayN.csv  the UTC day starting at DAY + N x 86400 at 24 h zoom (N = 0, 1)
// in the format of chart_columns_csv.h. NOW is the unit's time when the window is built.
// Usage: earlier_chart_columns CARD_IMAGE NOW DAY OUT_DIR (times in seconds since 2017)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Board/bsp_sdram.h"
#include "bench/chart/chart_columns_csv.h"
#include "core/AppVariables.h"
#include "fx_api.h"
#include "platform/kernel/host/tx_sim.h"
#include "sdcard/SdCardDetection.h"
#include "sf_block_media_sdmmc.h"
#include "sf_el_fx.h"
#include "sim/board/board.h"
#include "sim/core/virtual_clock.h"
#include "synergy_gen/common_data.h"

namespace {

// The card's FAT volume opened as the earlier release's start-up opens it, and the window built
// and loaded from its hour files.
bool load_window(const std::string& card, std::uint32_t now) {
    sim::clock().reset();
    tx_sim_reset();
    sim::board().sdram().power_on();
    bsp_sdram_init();
    sim::board().sd_card().power_on();
    if (!sim::board().sd_card().insert(card)) {
        return false;
    }
    static std::uint8_t memory[512] __attribute__((aligned(4)));
    if (fx_media_open(&g_fx_media_sd, "g_fx_media_sd", SF_EL_FX_BlockDriver,
                      const_cast<sf_block_media_instance_t*>(&g_sf_block_media_sdmmc), memory,
                      sizeof(memory)) != FX_SUCCESS) {
        return false;
    }
    sdCard_ptr = &g_fx_media_sd;
    gIsSdCardAvailable = 1;
    gSeconds2017 = now;
    powerOnInitChartRecords();
    return gLoadChartLogsStatus == LOAD_COMPLETE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: earlier_chart_columns CARD_IMAGE NOW DAY OUT_DIR\n");
        return 2;
    }
    const auto now = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
    const auto day = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
    const std::string out = argv[4];
    if (!load_window(argv[1], now)) {
        std::fprintf(stderr, "earlier_chart_columns: the window did not load from the card\n");
        return 1;
    }
    for (std::uint32_t n = 0; n < 2u; ++n) {
        if (!tlq::bench::write_chart_columns(out + "/day" + std::to_string(n) + ".csv", ZOOM_LEVEL_24_HR,
                                             day + n * 86400u)) {
            std::fprintf(stderr, "earlier_chart_columns: cannot write the columns\n");
            return 1;
        }
    }
    std::printf("columns of the days from %u in %s\n", day, out.c_str());
    return 0;
}
