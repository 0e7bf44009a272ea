#pragma once
// The store session: everything the SD card service needs for one card (the block-media adapter
// over the whole card, its block device, the triple-circular store, one iterator, the probe of
// the older single-copy media, and a result block that mirrors the store's counters after every
// call), and the card's life: open the raw card, format it or open the store, append and iterate,
// close. One instance, `gJrwQualification`, used on the SD Card Thread only.

#include <cstdint>

#include "store/JrwLogStoreRenesas.h"
#include "store/JrwTripleCircular.h"
#include "vendor/jrw_embedded_log_store/core/log_store.h"
#include "sf_block_media_api.h"
#include "vendor/jrw_embedded_log_store/core/status.h"

constexpr uint32_t JRW_LOG_QUALIFICATION_SEGMENT_BLOCKS = 2048;

enum jrw_log_qualification_state : uint8_t {
    JRW_LOG_QUALIFICATION_IDLE = 0,
    JRW_LOG_QUALIFICATION_RAW_MEDIA_OPEN = 1,
    JRW_LOG_QUALIFICATION_FORMATTED = 2,
    JRW_LOG_QUALIFICATION_STORE_OPEN = 3,
    JRW_LOG_QUALIFICATION_FAILED = 4,
};

struct jrw_log_qualification_status {
    jrw_log_qualification_state state;
    jrw_status status;        // of the last session call
    uint32_t last_ssp_status; // the adapter's last platform status
    uint32_t first_error_sector;
    uint64_t acknowledged_records; // appends that returned OK since the session began
    uint64_t iterated_records;     // records handed out since the last iterator begin
    uint32_t sector_count;
    uint32_t block_size;
    uint32_t last_lane_mask;
    uint32_t retired_segments[JRW_TC_LANES];
    uint32_t mismatch_count;
    uint32_t lost_count;
    uint32_t replace_media; // 0 or 1
    bool legacy_media_1;    // the card holds the older single-copy record log
    bool prototype_media_2_without_durable_retirement;
    // A retirement commit failed since the store was opened: the lanes stop at the next segment
    // change until one succeeds (`replace_media` is set with it).
    bool retirement_area_failed;
};

struct jrw_log_qualification {
    jrw_log_store_renesas adapter;
    jrw_block_device device;
    jrw_tc_store store;
    jrw_tc_iterator iterator;
    jrw_log_store legacy_probe;
    jrw_log_qualification_status result;
    bool block_media_open;
};

extern jrw_log_qualification gJrwQualification;

// Opens the card's block media and binds the adapter over the whole card (state RAW_MEDIA_OPEN).
// A session that still holds its media open is ended first. IO_ERROR (state FAILED) when the
// media does not open or does not tell its size.
jrw_status JrwLogQualificationBegin(jrw_log_qualification* session,
                                    const sf_block_media_instance_t* block_media);
// Formats the whole card (from RAW_MEDIA_OPEN; state FORMATTED).
jrw_status JrwLogQualificationFormatWholeCard(jrw_log_qualification* session);
// Formats the small wrap-diagnostic layout (from RAW_MEDIA_OPEN or STORE_OPEN; state FORMATTED).
jrw_status JrwLogQualificationFormatWrapDiagnostic(jrw_log_qualification* session);
// Opens the store (state STORE_OPEN). UNSUPPORTED with `prototype_media_2_without_durable_retirement`
// for a prototype card, or with `legacy_media_1` for a card of the older single-copy media.
jrw_status JrwLogQualificationOpen(jrw_log_qualification* session);
jrw_status JrwLogQualificationAppend(jrw_log_qualification* session, uint64_t timestamp, uint32_t type,
                                     const uint8_t* payload, uint32_t length, uint64_t* sequence);
// Starts the session's iterator over the whole store (STORE_OPEN only).
void JrwLogQualificationIteratorBegin(jrw_log_qualification* session);
jrw_status JrwLogQualificationIteratorNext(jrw_log_qualification* session, jrw_record_view* view,
                                           uint8_t* payload, uint32_t capacity);
// Closes the block media (state IDLE); OK with nothing done when it is not open.
jrw_status JrwLogQualificationEnd(jrw_log_qualification* session);
