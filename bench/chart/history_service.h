// The SD card service started on the card of 99 days of history (tests/sdcard/history_card.h) as
// after start-up: the SDRAM of the chart window enabled, the card detected and its store open, the
// clock at the history's end. For the chart's benchmark and plots.
#pragma once

#include "Board/bsp_sdram.h"
#include "clock/RtcClock.h"
#include "core/AppVariables.h"
#include "platform/kernel/host/tx_sim.h"
#include "sdcard/SdCardDetection.h"
#include "sdcard/SdCardService.h"
#include "sim/board/board.h"
#include "sim/core/virtual_clock.h"
#include "tests/sdcard/history_card.h"

namespace tlq::test {

// True when the card is in service with its store open.
inline bool start_service_on_history_card() {
    sim::clock().reset();
    tx_sim_reset();
    sim::board().sdram().power_on();
    bsp_sdram_init();
    sim::board().sd_card().power_on();
    if (!sim::board().sd_card().insert(history::card())) {
        return false;
    }
    gSeconds2017 = history::kEnd;
    gIsClockInitialized = 1;
    SdCardCreateLogQueue();
    detectAndClassifySdCard();
    return gSdCardState == SD_CARD_STATE_RAW_JRW;
}

} // namespace tlq::test
