// Power fails at every write the commissioning of a blank card makes, whole or torn; at the next
// power-on the card is either not commissioned (it may be initialized again, and that succeeds)
// or commissioned and proven, never half of each.
#include <gtest/gtest.h>

#include "sd_service_fixture.h"

namespace {

using namespace tlq::test;

constexpr std::uint32_t kSerial = 0x0BADCAFE;

// Asks for the initialization of the card in the slot as soon as it may be initialized.
void request_initialization() {
    wait_until(
        [] { return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0 && SdCardJrwInitializationEligible(); });
    report_value("request", SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
    wait_until([] { return gGenericProgressPercent >= 900; });
    report_sd_state("done.");
}

class CommissioningPowerCut : public SdServiceBoot {
  protected:
    FirmwareScenario commissioning(const std::string& image) {
        FirmwareScenario s;
        s.run_for = 10 * kS;
        s.before_start = [image] { sim::board().sd_card().insert(image); };
        s.extra_thread = request_initialization;
        s.at_end = [] {
            report_value("writes", static_cast<long long>(sim::board().sd_card().counters().blocks_written));
        };
        return s;
    }

    // The power-on after the cut: what the card is, then, when it is not commissioned, a new
    // commissioning; then one record.
    void check_power_on_after_cut(const std::string& image) {
        FirmwareScenario s;
        s.run_for = 12 * kS;
        s.before_start = [image] { sim::board().sd_card().insert(image); };
        s.extra_thread = [] {
            // Once detection is through (a card to initialize is probed again every 1.1 s).
            wait_until([] {
                return (gPowerOnStatus & POWER_ON_SD_CARD_OK) != 0 &&
                       (gSdCardState == SD_CARD_STATE_RAW_JRW || SdCardJrwInitializationEligible());
            });
            report_sd_state("boot.");
            if (gSdCardState != SD_CARD_STATE_RAW_JRW) {
                report_value("again", SdCardRequestJrwInitialization(SD_CARD_INITIALIZATION_CONFIRMATION));
                wait_until([] { return gGenericProgressPercent >= 900; });
            }
            const S_LogRecord r = test_record(1);
            SdCardSubmitLogRecord(&r);
            tx_thread_sleep(100);
            report_sd_state("end.");
        };
        ASSERT_EQ(sim::BootEnd::Deadline, boot(s).end);
        if (value("boot.card") == SD_CARD_STATE_RAW_JRW) {
            // Commissioned and proven: the store opened and holds the commissioning record.
            EXPECT_EQ(JRW_MEDIA_STATE_JRW_READY, value("boot.media"));
            EXPECT_EQ(JRW_MEDIA_CONTENT_STORE, value("boot.content"));
            ++commissioned;
        } else {
            // Not commissioned: classified as needing initialization, and it may be initialized.
            EXPECT_EQ(SD_CARD_STATE_UNAVAILABLE, value("boot.card"));
            EXPECT_EQ(SD_CARD_DETECTION_NEEDS_INITIALIZATION, value("boot.detection"));
            EXPECT_EQ(1, value("boot.eligible"));
            EXPECT_EQ(SD_CARD_REQUEST_ACCEPTED, value("again"));
            ++asked_again;
        }
        EXPECT_EQ(SD_CARD_STATE_RAW_JRW, value("end.card"));
        EXPECT_EQ(0, value("end.dropped"));
        std::vector<StoredRecord> stored;
        ASSERT_EQ(JRW_STATUS_OK, read_store(image, stored));
        ASSERT_EQ(2u, stored.size());
        EXPECT_EQ(JRW_COMMISSIONING_RECORD_TYPE, stored[0].type);
        EXPECT_EQ(1u, stored[0].sequence);
        EXPECT_EQ(std::vector<std::uint32_t>{1}, stored_test_records(stored));
    }

    int commissioned = 0;
    int asked_again = 0;
};

TEST_F(CommissioningPowerCut, NeverHalfCommissioned) {
    const std::string reference = blank_card("reference.img", kSerial);
    ASSERT_EQ(sim::BootEnd::Deadline, boot(commissioning(reference)).end);
    ASSERT_EQ(1000, value("done.percent"));
    const long long writes = value("writes");
    ASSERT_GT(writes, 12); // the format, then the commissioning record in three lanes

    for (const bool tear : {false, true}) {
        for (long long k = 1; k <= writes; ++k) {
            SCOPED_TRACE(std::string(tear ? "torn" : "whole") + " write " + std::to_string(k));
            const std::string image = blank_card("cut.img", kSerial);
            sim::PowerCutPlan plan;
            plan.armed = true;
            plan.device = sim::NvDevice::SdCard;
            plan.at_operation = static_cast<std::uint64_t>(k);
            plan.tear = tear;
            sim::power().set_plan(plan);
            ASSERT_EQ(sim::BootEnd::PowerCut, boot(commissioning(image)).end);
            sim::power().set_plan({});
            check_power_on_after_cut(image);
        }
    }
    // The early cuts leave a card to be initialized again, the last ones a commissioned card.
    EXPECT_GT(asked_again, 0);
    EXPECT_GT(commissioned, 0);
    std::printf("%lld writes; after a cut: %d cards asked again, %d commissioned\n", writes, asked_again,
                commissioned);
}

} // namespace
