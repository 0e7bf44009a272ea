/*
 * Encodes and decodes the two blocks of a record slot: the data block's 40-byte header and the
 * 32-byte commit block. Each encoder zero-fills its area, writes the magic and the fields, and
 * appends a CRC over everything before it; each decoder accepts a block only when the magic and
 * that CRC match, then reads the fields back. The helpers for magic and clearing are also used by
 * the log-store reader.
 */
#include "media_format.h"

#include "crc32.h"
#include "encoding.h"

namespace {
const char kRecordMagic[] = "JRWREC01";
const char kCommitMagic[] = "JRWCOM01";
} // namespace

// Exactly 8 bytes are compared, so the terminator of the 9-byte magic literals is never read from
// the block.
bool valid_magic(const uint8_t* bytes, const char* magic) {
    for (size_t i = 0; i < 8; ++i) {
        if (bytes[i] != static_cast<uint8_t>(magic[i])) {
            return false;
        }
    }
    return true;
}

void copy_magic(uint8_t* bytes, const char* magic) {
    for (size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(magic[i]);
    }
}

void clear_bytes(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = 0;
    }
}

void jrw_record_header_encode(uint8_t* out, const jrw_record_header_fields* fields) {
    // Zero-filling first keeps the unused bytes of the header at 0, so an encoded header always
    // yields the same CRC.
    clear_bytes(out, JRW_RECORD_HEADER_ENCODED_SIZE);
    copy_magic(out, kRecordMagic);
    jrw_encode_u64_le(out + JRW_RECORD_OFFSET_SEQUENCE, fields->sequence);
    jrw_encode_u64_le(out + JRW_RECORD_OFFSET_TIMESTAMP, fields->timestamp);
    jrw_encode_u32_le(out + JRW_RECORD_OFFSET_TYPE, fields->type);
    jrw_encode_u32_le(out + JRW_RECORD_OFFSET_PAYLOAD_LENGTH, fields->payload_length);
    jrw_encode_u32_le(out + JRW_RECORD_OFFSET_PAYLOAD_CRC, fields->payload_crc32);
    // The header CRC covers bytes 0 to 35 and is written last, after every field it covers.
    jrw_encode_u32_le(out + JRW_RECORD_OFFSET_HEADER_CRC, jrw_crc32(out, JRW_RECORD_OFFSET_HEADER_CRC));
}

bool jrw_record_header_decode(const uint8_t* in, jrw_record_header_fields* fields) {
    // Only the header is checked here; the payload's length and CRC are left to the caller.
    if (!valid_magic(in, kRecordMagic) ||
        jrw_decode_u32_le(in + JRW_RECORD_OFFSET_HEADER_CRC) != jrw_crc32(in, JRW_RECORD_OFFSET_HEADER_CRC)) {
        return false;
    }
    fields->sequence = jrw_decode_u64_le(in + JRW_RECORD_OFFSET_SEQUENCE);
    fields->timestamp = jrw_decode_u64_le(in + JRW_RECORD_OFFSET_TIMESTAMP);
    fields->type = jrw_decode_u32_le(in + JRW_RECORD_OFFSET_TYPE);
    fields->payload_length = jrw_decode_u32_le(in + JRW_RECORD_OFFSET_PAYLOAD_LENGTH);
    fields->payload_crc32 = jrw_decode_u32_le(in + JRW_RECORD_OFFSET_PAYLOAD_CRC);
    return true;
}

void jrw_record_commit_encode(uint8_t* out, const jrw_record_commit_fields* fields) {
    clear_bytes(out, JRW_RECORD_COMMIT_ENCODED_SIZE);
    copy_magic(out, kCommitMagic);
    jrw_encode_u64_le(out + JRW_COMMIT_OFFSET_SEQUENCE, fields->sequence);
    jrw_encode_u32_le(out + JRW_COMMIT_OFFSET_DATA_CRC, fields->data_crc32);
    jrw_encode_u32_le(out + JRW_COMMIT_OFFSET_ZERO, 0);
    // The CRC covers bytes 0 to 23 and is computed before the marker is written, so a block with
    // marker 0 and a final one carry the same CRC.
    jrw_encode_u32_le(out + JRW_COMMIT_OFFSET_CRC, jrw_crc32(out, JRW_COMMIT_OFFSET_CRC));
    jrw_encode_u32_le(out + JRW_COMMIT_OFFSET_MARKER, fields->committed ? JRW_COMMIT_MARKER : 0u);
}

bool jrw_record_commit_decode(const uint8_t* in, jrw_record_commit_fields* fields) {
    if (!valid_magic(in, kCommitMagic) ||
        jrw_decode_u32_le(in + JRW_COMMIT_OFFSET_CRC) != jrw_crc32(in, JRW_COMMIT_OFFSET_CRC)) {
        return false;
    }
    fields->sequence = jrw_decode_u64_le(in + JRW_COMMIT_OFFSET_SEQUENCE);
    fields->data_crc32 = jrw_decode_u32_le(in + JRW_COMMIT_OFFSET_DATA_CRC);
    // Any value but the marker reads as not committed, and the decode still succeeds, so a
    // prepared block is told apart from a damaged one.
    fields->committed = jrw_decode_u32_le(in + JRW_COMMIT_OFFSET_MARKER) == JRW_COMMIT_MARKER;
    return true;
}
