#pragma once
// Self-test of the SD block-device adapter: twelve checks of its contract, five on the open
// session's card (none of them writes to it) and seven on a mock block media, reported as two
// bit masks.

#include <cstdint>

#include "store/JrwLogStoreQualification.h"
#include "sf_block_media_api.h"

constexpr uint32_t JRW_DIAG_GEOMETRY = 0x001;
constexpr uint32_t JRW_DIAG_READ_AT_END_REJECTED = 0x002;
constexpr uint32_t JRW_DIAG_READ_OVERFLOW_REJECTED = 0x004;
constexpr uint32_t JRW_DIAG_MULTI_BLOCK_READ_SUPPORTED = 0x008;
constexpr uint32_t JRW_DIAG_WRITE_AT_END_REJECTED = 0x010;
constexpr uint32_t JRW_DIAG_WRITE_PROTECTED_REJECTED = 0x020;
constexpr uint32_t JRW_DIAG_NO_PROTECTED_WRITE = 0x040;
constexpr uint32_t JRW_DIAG_READ_ERROR_PROPAGATED = 0x080;
constexpr uint32_t JRW_DIAG_WRITE_ERROR_PROPAGATED = 0x100;
constexpr uint32_t JRW_DIAG_FAILED_WRITE_NOT_PENDING = 0x200;
constexpr uint32_t JRW_DIAG_OPEN_ERROR_PROPAGATED = 0x400;
constexpr uint32_t JRW_DIAG_SYNC_WRITE_FLUSH_CONTRACT = 0x800;
constexpr uint32_t JRW_DIAG_ALL_TESTS = 0xFFF;

struct jrw_log_diagnostic_result {
    uint32_t passed; // bit mask of the checks above
    uint32_t failed;
    uint32_t observed_block_size;
    uint32_t observed_sector_count;
    uint32_t mock_write_calls; // writes the mock saw in the write-protect check
    uint32_t injected_ssp_status;
};

// Control record of the mock block media: what its operations answer, and the calls they saw.
struct jrw_diag_mock_ctrl {
    uint32_t open_status;
    uint32_t read_status;
    uint32_t write_status;
    bool write_protected;
    uint32_t read_calls;
    uint32_t write_calls;
};

// The mock's operation table (open, read, write, ioctl, close, version): 8 sectors of 512 bytes.
// A table in RAM, as the platform's instances are, so that a check of the self-test itself can
// put a misbehaving operation in.
extern sf_block_media_api_t gJrwDiagMockApi;
// The session the open-error check begins on the mock, so that the real session is untouched.
extern jrw_log_qualification gJrwDiagMockQualification;

// Runs the twelve checks in order into `result` (nothing when it is absent). A missing session, or
// one whose media is not open or whose device lacks an operation, fails every check.
void JrwLogDiagnosticsRun(jrw_log_qualification* session, jrw_log_diagnostic_result* result);
