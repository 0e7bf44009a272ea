// A fixture for store sessions over the board's SD card slot: card images, the session
// `gJrwQualification` over the block media, deterministic records, and the session ended after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/JrwLogStoreQualification.h"
#include "tests/platform/sdmedia/sd_card_slot.h"
#include "sf_block_media_sdmmc.h"

namespace tlq::test {

struct LogRecord {
    uint64_t timestamp = 0;
    uint32_t type = 0;
    std::vector<uint8_t> payload;
    bool operator==(const LogRecord&) const = default;
};

// The record appended as sequence `sequence`: a 64-byte payload like a log record's.
inline LogRecord log_record(uint64_t sequence) {
    LogRecord r;
    r.timestamp = 300000000 + sequence * 60;
    r.type = sequence % 7 == 0 ? 0x45766E74u : 0x53747274u; // "Evnt" or "Strt"
    r.payload.resize(64);
    for (size_t i = 0; i < r.payload.size(); ++i) {
        r.payload[i] = static_cast<uint8_t>(sequence * 131 + i * 17 + (sequence >> 8));
    }
    return r;
}

class SessionSlot : public SdCardSlot {
  protected:
    void TearDown() override {
        JrwLogQualificationEnd(&gJrwQualification);
        SdCardSlot::TearDown();
    }

  public:
    static jrw_log_qualification* session() { return &gJrwQualification; }
    static const jrw_log_qualification_status& result() { return gJrwQualification.result; }

    static jrw_status begin() { return JrwLogQualificationBegin(session(), &g_sf_block_media_sdmmc); }

    static jrw_status append(uint64_t expected_sequence) {
        const LogRecord r = log_record(expected_sequence);
        uint64_t sequence = 0;
        const jrw_status status =
            JrwLogQualificationAppend(session(), r.timestamp, r.type, r.payload.data(),
                                      static_cast<uint32_t>(r.payload.size()), &sequence);
        if (status == JRW_STATUS_OK) {
            EXPECT_EQ(expected_sequence, sequence);
        }
        return status;
    }

    // Iterates the whole store; returns the sequences handed out and checks each record's content.
    static std::vector<uint64_t> iterate_all() {
        std::vector<uint64_t> sequences;
        JrwLogQualificationIteratorBegin(session());
        uint8_t payload[JRW_TC_RECORD_PAYLOAD_MAX];
        jrw_record_view view{};
        jrw_status status;
        while ((status = JrwLogQualificationIteratorNext(session(), &view, payload, sizeof(payload))) ==
               JRW_STATUS_OK) {
            const LogRecord expected = log_record(view.sequence);
            const LogRecord got{view.timestamp, view.type,
                                std::vector<uint8_t>(payload, payload + view.payload_length)};
            if (!(expected == got)) {
                ADD_FAILURE() << "record " << view.sequence << " differs";
            }
            sequences.push_back(view.sequence);
        }
        EXPECT_EQ(JRW_STATUS_END, status);
        return sequences;
    }

    // A card of `sectors` sectors in the slot, formatted and opened by the session.
    void formatted_card(const std::string& name, uint64_t sectors, uint32_t serial = 1) {
        insert(name, sectors, serial);
        ASSERT_EQ(JRW_STATUS_OK, begin());
        ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationFormatWholeCard(session()));
        ASSERT_EQ(JRW_STATUS_OK, JrwLogQualificationOpen(session()));
    }
};

} // namespace tlq::test
