/*
 * Drives one card's store session through its life. Begin opens the media and binds the adapter
 * over the whole card, FormatWholeCard and FormatWrapDiagnostic lay out a store, Open recognises
 * one, Append and the iterator write and read records, and End closes the media. Each call first
 * checks result.state and block_media_open. Most calls end through jrw_qualification_record, which
 * copies the adapter's and the store's counters into result and sets the state FAILED on any
 * status other than OK or END. Once a session is FAILED, Append and the iterator refuse it, while
 * Open needs only the media to be open.
 */
#include "store/JrwLogStoreQualification.h"

#include <string.h>

jrw_log_qualification gJrwQualification;

namespace {

// Ends a session call: mirrors the adapter's and the store's counters into the result block and
// returns `status`.
jrw_status jrw_qualification_record(jrw_log_qualification* session, jrw_status status) {
    jrw_log_qualification_status* result = &session->result;
    const jrw_tc_store* store = &session->store;
    result->status = status;
    result->last_ssp_status = session->adapter.last_ssp_status;
    result->last_lane_mask = store->last_lane_mask;
    for (uint32_t lane = 0; lane < JRW_TC_LANES; ++lane) {
        result->retired_segments[lane] = store->lanes[lane].retired_segments;
    }
    result->mismatch_count = store->mismatch_count;
    result->lost_count = store->lost_count;
    result->replace_media = store->replace_media ? 1u : 0u;
    result->retirement_area_failed = store->retirement_area_failed;
    if (store->has_storage_error) {
        result->first_error_sector =
            session->adapter.first_sector + static_cast<uint32_t>(store->first_error_block);
    } else if (status == JRW_STATUS_IO_ERROR) {
        result->first_error_sector = session->adapter.last_physical_sector;
    }
    // END, the normal end of an iteration, does not fail the session.
    if (status != JRW_STATUS_OK && status != JRW_STATUS_END) {
        result->state = JRW_LOG_QUALIFICATION_FAILED;
    }
    return status;
}

// Begin calls open with p_ctrl and p_cfg, so all three pointers must be present.
bool instance_complete(const sf_block_media_instance_t* block_media) {
    return block_media != nullptr && block_media->p_api != nullptr && block_media->p_ctrl != nullptr &&
           block_media->p_cfg != nullptr;
}

} // namespace

jrw_status JrwLogQualificationBegin(jrw_log_qualification* session,
                                    const sf_block_media_instance_t* block_media) {
    if (session == nullptr || !instance_complete(block_media)) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    // A session left open (after a failed append, say) still holds the card: close it before the
    // session is cleared, or the media could never be opened again.
    if (session->block_media_open) {
        (void)JrwLogQualificationEnd(session);
    }
    // Clears the result as well, so acknowledged_records and every other counter start from zero
    // with each Begin.
    memset(session, 0, sizeof(*session));
    session->adapter.block_media = block_media;
    ssp_err_t err = block_media->p_api->open(block_media->p_ctrl, block_media->p_cfg);
    if (err != SSP_SUCCESS) {
        session->adapter.last_ssp_status = err;
        return jrw_qualification_record(session, JRW_STATUS_IO_ERROR);
    }
    // Set before the size query, so the media is still marked open if that query fails, and a
    // later Begin or End closes it.
    session->block_media_open = true;
    uint32_t sectors = 0;
    err = block_media->p_api->ioctl(block_media->p_ctrl, SSP_COMMAND_GET_SECTOR_COUNT, &sectors);
    if (err != SSP_SUCCESS) {
        session->adapter.last_ssp_status = err;
        return jrw_qualification_record(session, JRW_STATUS_IO_ERROR);
    }
    const jrw_status status =
        JrwLogStoreRenesasInit(&session->adapter, block_media, 0, sectors, &session->device);
    if (status == JRW_STATUS_OK) {
        session->result.sector_count = sectors;
        session->result.block_size = JRW_RENESAS_REQUIRED_BLOCK_SIZE;
        session->result.state = JRW_LOG_QUALIFICATION_RAW_MEDIA_OPEN;
    }
    return jrw_qualification_record(session, status);
}

jrw_status JrwLogQualificationFormatWholeCard(jrw_log_qualification* session) {
    // Only from RAW_MEDIA_OPEN. A session with a store already open must go through Begin again
    // before a whole-card format.
    if (session == nullptr || !session->block_media_open ||
        session->result.state != JRW_LOG_QUALIFICATION_RAW_MEDIA_OPEN) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    const jrw_status status = JrwTripleCircularFormat(&session->device, &session->store);
    if (status == JRW_STATUS_OK) {
        session->result.state = JRW_LOG_QUALIFICATION_FORMATTED;
    }
    return jrw_qualification_record(session, status);
}

jrw_status JrwLogQualificationFormatWrapDiagnostic(jrw_log_qualification* session) {
    if (session == nullptr || !session->block_media_open ||
        (session->result.state != JRW_LOG_QUALIFICATION_RAW_MEDIA_OPEN &&
         session->result.state != JRW_LOG_QUALIFICATION_STORE_OPEN)) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    // Unlike the whole-card format, this one is also allowed over an open store.
    const jrw_status status = JrwTripleCircularFormatQualification(&session->device, &session->store);
    if (status == JRW_STATUS_OK) {
        session->result.state = JRW_LOG_QUALIFICATION_FORMATTED;
    }
    return jrw_qualification_record(session, status);
}

jrw_status JrwLogQualificationOpen(jrw_log_qualification* session) {
    // No state check beyond the open media, so a store can be opened from RAW_MEDIA_OPEN,
    // FORMATTED or FAILED.
    if (session == nullptr || !session->block_media_open) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    jrw_status status = JrwTripleCircularOpenQualification(&session->device, &session->store);
    if (status == JRW_STATUS_UNSUPPORTED) {
        session->result.prototype_media_2_without_durable_retirement = true;
    } else if (status == JRW_STATUS_CORRUPT) {
        // Recognising the older media's superblock is enough to classify the card; its records
        // are not scanned, so the probe costs two reads however much the card holds.
        if (jrw_log_store_recognise(&session->device, &session->legacy_probe) == JRW_STATUS_OK) {
            session->result.legacy_media_1 = true;
            // A legacy card returns the same status as a prototype card, and callers tell the two
            // apart by their flags. When the older superblock is not recognised, CORRUPT stays.
            status = JRW_STATUS_UNSUPPORTED;
        }
    } else if (status == JRW_STATUS_OK) {
        session->result.state = JRW_LOG_QUALIFICATION_STORE_OPEN;
    }
    return jrw_qualification_record(session, status);
}

jrw_status JrwLogQualificationAppend(jrw_log_qualification* session, uint64_t timestamp, uint32_t type,
                                     const uint8_t* payload, uint32_t length, uint64_t* sequence) {
    if (session == nullptr || session->result.state != JRW_LOG_QUALIFICATION_STORE_OPEN) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    // The health the store reports is not carried into the result.
    jrw_tc_health health = JRW_TC_HEALTH_LOST;
    const jrw_status status =
        JrwTripleCircularAppend(&session->store, timestamp, type, payload, length, sequence, &health);
    if (status == JRW_STATUS_OK) {
        session->result.acknowledged_records += 1;
    }
    return jrw_qualification_record(session, status);
}

void JrwLogQualificationIteratorBegin(jrw_log_qualification* session) {
    if (session == nullptr || session->result.state != JRW_LOG_QUALIFICATION_STORE_OPEN) {
        return;
    }
    // iterated_records restarts at every begin, so it counts only the current pass.
    session->result.iterated_records = 0;
    JrwTripleCircularIteratorBegin(&session->store, &session->iterator);
}

jrw_status JrwLogQualificationIteratorNext(jrw_log_qualification* session, jrw_record_view* view,
                                           uint8_t* payload, uint32_t capacity) {
    if (session == nullptr || view == nullptr || session->result.state != JRW_LOG_QUALIFICATION_STORE_OPEN) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    jrw_tc_record record{};
    const jrw_status status = JrwTripleCircularIteratorNext(&session->iterator, &record, payload, capacity);
    if (status == JRW_STATUS_OK) {
        *view = record.view;
        session->result.iterated_records += 1;
    }
    return jrw_qualification_record(session, status);
}

jrw_status JrwLogQualificationEnd(jrw_log_qualification* session) {
    if (session == nullptr) {
        return JRW_STATUS_INVALID_ARGUMENT;
    }
    if (!session->block_media_open) {
        return JRW_STATUS_OK;
    }
    const sf_block_media_instance_t* media = session->adapter.block_media;
    const ssp_err_t err = media->p_api->close(media->p_ctrl);
    // Both flags are cleared even when close fails, so the session no longer counts its media or
    // store as open. The state then becomes FAILED, not IDLE.
    session->block_media_open = false;
    session->store.is_open = false;
    if (err != SSP_SUCCESS) {
        session->adapter.last_ssp_status = err;
        return jrw_qualification_record(session, JRW_STATUS_IO_ERROR);
    }
    session->result.state = JRW_LOG_QUALIFICATION_IDLE;
    return jrw_qualification_record(session, JRW_STATUS_OK);
}
