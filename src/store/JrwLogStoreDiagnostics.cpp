/*
 * Runs a self-test of the SD block-device adapter in two parts. The first part runs five checks
 * against the device of the session it is given. The second part runs seven checks against a mock
 * block media, whose operations answer with the statuses held in a control record and count the
 * read and write calls they receive. Each check sets its bit in exactly one of the result's two
 * masks through note. Before each mock scenario, fresh_mock rebuilds the mock, the adapter and the
 * device, so no injected status or call count carries over from one scenario to the next. Every
 * check reads from or writes through the one shared two-block buffer.
 */
#include "store/JrwLogStoreDiagnostics.h"

#include <string.h>

jrw_log_qualification gJrwDiagMockQualification;

namespace {

// The mock reports 8 sectors and fresh_mock binds the adapter over all of them, so the sectors 3,
// 4 and 5 used in the checks below lie inside the window.
constexpr uint32_t kMockSectors = 8;
// The mock checks look for this exact value in the adapter's last_ssp_status, which shows that the
// platform status was passed up unchanged.
constexpr uint32_t kInjectedStatus = SSP_ERR_TIMEOUT;

jrw_diag_mock_ctrl gJrwDiagMockCtrl;
// The mock's open ignores this config, but JrwLogQualificationBegin rejects an instance whose
// p_cfg is null.
const sf_block_media_cfg_t gJrwDiagMockCfg = {JRW_RENESAS_REQUIRED_BLOCK_SIZE, nullptr};

// The mock check's own adapter and device, and the blocks every check reads or writes.
jrw_log_store_renesas mDiagAdapter;
jrw_block_device mDiagDevice;
// Two blocks declared as 32-bit words, so the two-block read passes the adapter's alignment check.
uint32_t mDiagWords[2 * JRW_RENESAS_REQUIRED_BLOCK_SIZE / 4];

// Every mock operation receives p_ctrl from gJrwDiagMockMedia, which is always &gJrwDiagMockCtrl.
jrw_diag_mock_ctrl* mock(sf_block_media_ctrl_t* p_ctrl) {
    return static_cast<jrw_diag_mock_ctrl*>(p_ctrl);
}

ssp_err_t mock_open(sf_block_media_ctrl_t* p_ctrl, sf_block_media_cfg_t const*) {
    return static_cast<ssp_err_t>(mock(p_ctrl)->open_status);
}

// Counts the call and returns the injected status without touching the buffer, so the buffer's
// contents never matter to the checks.
ssp_err_t mock_read(sf_block_media_ctrl_t* p_ctrl, uint8_t*, uint32_t, uint32_t) {
    mock(p_ctrl)->read_calls += 1;
    return static_cast<ssp_err_t>(mock(p_ctrl)->read_status);
}

ssp_err_t mock_write(sf_block_media_ctrl_t* p_ctrl, uint8_t const*, uint32_t, uint32_t) {
    mock(p_ctrl)->write_calls += 1;
    return static_cast<ssp_err_t>(mock(p_ctrl)->write_status);
}

// Answers the sector size with the adapter's required block size, so JrwLogStoreRenesasInit
// accepts the mock; any other query returns unsupported.
ssp_err_t mock_ioctl(sf_block_media_ctrl_t* p_ctrl, ssp_command_t command, void* p_data) {
    switch (command) {
    case SSP_COMMAND_GET_SECTOR_COUNT:
        *static_cast<uint32_t*>(p_data) = kMockSectors;
        return SSP_SUCCESS;
    case SSP_COMMAND_GET_SECTOR_SIZE:
        *static_cast<uint32_t*>(p_data) = JRW_RENESAS_REQUIRED_BLOCK_SIZE;
        return SSP_SUCCESS;
    case SSP_COMMAND_GET_WRITE_PROTECTED:
        *static_cast<bool*>(p_data) = mock(p_ctrl)->write_protected;
        return SSP_SUCCESS;
    }
    return SSP_ERR_UNSUPPORTED;
}

ssp_err_t mock_close(sf_block_media_ctrl_t*) {
    return SSP_SUCCESS;
}

ssp_err_t mock_version(ssp_version_t*) {
    return SSP_SUCCESS;
}

} // namespace

sf_block_media_api_t gJrwDiagMockApi = {mock_open,  mock_read,  mock_write,
                                        mock_ioctl, mock_close, mock_version};

namespace {

const sf_block_media_instance_t gJrwDiagMockMedia = {&gJrwDiagMockCtrl, &gJrwDiagMockCfg, &gJrwDiagMockApi};

uint8_t* diag_block() {
    return reinterpret_cast<uint8_t*>(mDiagWords);
}

void note(jrw_log_diagnostic_result* result, uint32_t bit, bool passed) {
    if (passed) {
        result->passed |= bit;
    } else {
        result->failed |= bit;
    }
}

// A zeroed mock and adapter with a fresh device over the mock's sectors 0 to 7.
bool fresh_mock() {
    memset(&gJrwDiagMockCtrl, 0, sizeof(gJrwDiagMockCtrl));
    memset(&mDiagAdapter, 0, sizeof(mDiagAdapter));
    memset(&mDiagDevice, 0, sizeof(mDiagDevice));
    return JrwLogStoreRenesasInit(&mDiagAdapter, &gJrwDiagMockMedia, 0, kMockSectors, &mDiagDevice) ==
           JRW_STATUS_OK;
}

void run_session_checks(jrw_log_qualification* session, jrw_log_diagnostic_result* result) {
    const jrw_block_device* device = &session->device;
    jrw_block_geometry geometry{};
    const jrw_status status = device->geometry(device->context, &geometry);
    // Falls back to the session's recorded sector count when geometry fails, so the end-of-range
    // probes still aim one block past the end. For example, with 1000 sectors a read of block 1000
    // must return OUT_OF_RANGE.
    uint64_t block_count = session->result.sector_count;
    if (status == JRW_STATUS_OK) {
        result->observed_block_size = geometry.block_size;
        result->observed_sector_count = static_cast<uint32_t>(geometry.block_count);
        block_count = geometry.block_count;
    }
    note(result, JRW_DIAG_GEOMETRY,
         status == JRW_STATUS_OK && geometry.block_size == JRW_RENESAS_REQUIRED_BLOCK_SIZE &&
             geometry.block_count == session->result.sector_count);
    note(result, JRW_DIAG_READ_AT_END_REJECTED,
         device->read(device->context, block_count, 1, diag_block()) == JRW_STATUS_OUT_OF_RANGE);
    // UINT64_MAX plus one block would wrap round to 0, so only the adapter's overflow guard turns
    // this request into OUT_OF_RANGE.
    note(result, JRW_DIAG_READ_OVERFLOW_REJECTED,
         device->read(device->context, UINT64_MAX, 1, diag_block()) == JRW_STATUS_OUT_OF_RANGE);
    note(result, JRW_DIAG_MULTI_BLOCK_READ_SUPPORTED,
         device->read(device->context, 0, 2, diag_block()) == JRW_STATUS_OK);
    // Refused before any transfer: the self-test never writes to the card.
    note(result, JRW_DIAG_WRITE_AT_END_REJECTED,
         device->write(device->context, block_count, 1, diag_block()) == JRW_STATUS_OUT_OF_RANGE);
}

void run_mock_checks(jrw_log_diagnostic_result* result) {
    memset(mDiagWords, 0, sizeof(mDiagWords));

    bool ready = fresh_mock();
    // The adapter must query write protection and refuse the write before calling the mock's
    // write, which leaves write_calls at 0.
    gJrwDiagMockCtrl.write_protected = true;
    jrw_status status = mDiagDevice.write(mDiagDevice.context, 0, 1, diag_block());
    result->mock_write_calls = gJrwDiagMockCtrl.write_calls;
    note(result, JRW_DIAG_WRITE_PROTECTED_REJECTED,
         ready && status == JRW_STATUS_IO_ERROR &&
             mDiagAdapter.last_ssp_status == SSP_ERR_CARD_WRITE_PROTECTED);
    note(result, JRW_DIAG_NO_PROTECTED_WRITE, ready && gJrwDiagMockCtrl.write_calls == 0);

    ready = fresh_mock();
    gJrwDiagMockCtrl.read_status = kInjectedStatus;
    // The adapter's first_sector is 0, so device block 3 must be reported as physical sector 3.
    status = mDiagDevice.read(mDiagDevice.context, 3, 1, diag_block());
    note(result, JRW_DIAG_READ_ERROR_PROPAGATED,
         ready && status == JRW_STATUS_IO_ERROR && mDiagAdapter.last_ssp_status == kInjectedStatus &&
             mDiagAdapter.last_physical_sector == 3 && gJrwDiagMockCtrl.read_calls == 1);

    ready = fresh_mock();
    gJrwDiagMockCtrl.write_status = kInjectedStatus;
    status = mDiagDevice.write(mDiagDevice.context, 4, 1, diag_block());
    note(result, JRW_DIAG_WRITE_ERROR_PROPAGATED,
         ready && status == JRW_STATUS_IO_ERROR && mDiagAdapter.last_ssp_status == kInjectedStatus &&
             mDiagAdapter.last_physical_sector == 4 && gJrwDiagMockCtrl.write_calls == 1);
    // write_pending is set only after a successful transfer, so a failed write must leave it
    // clear.
    note(result, JRW_DIAG_FAILED_WRITE_NOT_PENDING, ready && !mDiagAdapter.write_pending);

    fresh_mock();
    gJrwDiagMockCtrl.open_status = kInjectedStatus;
    // Uses the mock's own session so that gJrwQualification is untouched. The open fails at once,
    // so block_media_open must stay false.
    status = JrwLogQualificationBegin(&gJrwDiagMockQualification, &gJrwDiagMockMedia);
    note(result, JRW_DIAG_OPEN_ERROR_PROPAGATED,
         status == JRW_STATUS_IO_ERROR &&
             gJrwDiagMockQualification.result.last_ssp_status == kInjectedStatus &&
             !gJrwDiagMockQualification.block_media_open);

    ready = fresh_mock();
    // One successful write followed by a flush: the mock must see exactly one write, and the flush
    // must clear write_pending.
    status = mDiagDevice.write(mDiagDevice.context, 5, 1, diag_block());
    const jrw_status flushed = mDiagDevice.flush(mDiagDevice.context);
    note(result, JRW_DIAG_SYNC_WRITE_FLUSH_CONTRACT,
         ready && status == JRW_STATUS_OK && flushed == JRW_STATUS_OK && gJrwDiagMockCtrl.write_calls == 1 &&
             !mDiagAdapter.write_pending);

    result->injected_ssp_status = kInjectedStatus;
}

} // namespace

void JrwLogDiagnosticsRun(jrw_log_qualification* session, jrw_log_diagnostic_result* result) {
    if (result == nullptr) {
        return;
    }
    // Zeroed first so that no bits or figures from an earlier run remain.
    memset(result, 0, sizeof(*result));
    if (session == nullptr || !session->block_media_open || session->device.geometry == nullptr ||
        session->device.read == nullptr || session->device.write == nullptr) {
        result->failed = JRW_DIAG_ALL_TESTS;
        return;
    }
    run_session_checks(session, result);
    run_mock_checks(result);
}
