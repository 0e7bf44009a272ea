// The touch chip driver's report reading over chip bytes and failing transfers: reports are
// decoded within bounds, the previous report is the one returned last, a failed transfer changes
// nothing and makes the next call read the chip without waiting, and a GT911 finger goes down and
// up in turn.
//
// Input: byte 0 chooses the chip (bit 0: FT5x06, else GT911); then one step per report: a byte
// whose bits fail the report's transfers in turn, and the chip's bytes (GT911: touch status and
// the eight bytes of the first point; FT5x06: the four bytes of the first point).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/touch/touch_fake_bus.h"
#include "sf_touch_panel_chip_ft5x06.h"
#include "sf_touch_panel_chip_gt911.h"

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

bool down(sf_touch_panel_v2_event_t e) {
    return e == SF_TOUCH_PANEL_V2_EVENT_DOWN || e == SF_TOUCH_PANEL_V2_EVENT_HOLD ||
           e == SF_TOUCH_PANEL_V2_EVENT_MOVE;
}

bool same(const sf_touch_panel_v2_payload_t& a, const sf_touch_panel_v2_payload_t& b) {
    return a.x == b.x && a.y == b.y && a.event_type == b.event_type;
}

void check_ft5x06(const uint8_t* bytes, const sf_touch_panel_v2_payload_t& before,
                  const sf_touch_panel_v2_payload_t& got) {
    check(got.x == ((bytes[0] & 0x0F) << 8 | bytes[1]) && got.y == ((bytes[2] & 0x0F) << 8 | bytes[3]));
    const sf_touch_panel_v2_event_t contact =
        got.x == before.x && got.y == before.y ? SF_TOUCH_PANEL_V2_EVENT_HOLD : SF_TOUCH_PANEL_V2_EVENT_MOVE;
    const sf_touch_panel_v2_event_t expected[4] = {SF_TOUCH_PANEL_V2_EVENT_DOWN, SF_TOUCH_PANEL_V2_EVENT_UP,
                                                   contact, SF_TOUCH_PANEL_V2_EVENT_INVALID};
    check(got.event_type == expected[bytes[0] >> 6]);
}

void check_gt911(const uint8_t* bytes, const uint8_t* point_before, const sf_touch_panel_v2_payload_t& before,
                 const sf_touch_panel_v2_payload_t& got, const sf_touch_panel_combo_instance_ctrl_t& ctrl) {
    tlq::test::FakeTouchBus& bus = tlq::test::fake_touch_bus();
    if ((bytes[0] & 0x80) == 0) {
        check(got.event_type == SF_TOUCH_PANEL_V2_EVENT_INVALID && got.x == 0 && got.y == 0);
        check(same(ctrl.last_payload, before));
        check(bus.gt911_reg(GT911_REG_TOUCH_INFO) == bytes[0]); // not cleared
        return;
    }
    check(bus.gt911_reg(GT911_REG_TOUCH_INFO) == 0);
    const bool touched = (bytes[0] & 0x0F) != 0;
    const uint8_t* point = touched ? bytes + 1 : point_before;
    check(got.x == static_cast<int16_t>(point[1] | point[2] << 8) &&
          got.y == static_cast<int16_t>(point[3] | point[4] << 8));
    if (touched) {
        check(down(got.event_type) &&
              (got.event_type == SF_TOUCH_PANEL_V2_EVENT_DOWN) == !down(before.event_type));
    } else {
        check(got.event_type ==
              (down(before.event_type) ? SF_TOUCH_PANEL_V2_EVENT_UP : SF_TOUCH_PANEL_V2_EVENT_NONE));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool ft = (data[0] & 1) != 0;
    const size_t step_bytes = ft ? 4 : 9;
    tlq::test::FakeTouchBus& bus = tlq::test::fake_touch_bus();
    bus = tlq::test::FakeTouchBus{};
    bus.reset_chips();
    bus.ft5x06_present = ft;
    bus.gt911_present = !ft;
    sf_touch_panel_combo_instance_ctrl_t ctrl;
    tlq::test::open_fake_touch(&ctrl,
                               ft ? SF_TOUCH_PANEL_COMBO_CHIP_FT5X06 : SF_TOUCH_PANEL_COMBO_CHIP_GT911);
    auto payload_get = ft ? ft5x06_payload_get : gt911_payload_get;

    for (size_t at = 1; at + 1 + step_bytes <= size; at += 1 + step_bytes) {
        const uint8_t* bytes = data + at + 1;
        if (ft) {
            std::memcpy(&bus.ft5x06[FT5X06_REG_TOUCH1_XH], bytes, 4);
        } else {
            bus.set_gt911(GT911_REG_TOUCH_INFO, bytes[0]);
            std::memcpy(&bus.gt911[GT911_REG_TOUCH_1 - 0x8000], bytes + 1, 8);
        }
        bus.fail_mask = data[at];
        const sf_touch_panel_v2_payload_t before = ctrl.last_payload;
        uint8_t point_before[8];
        std::memcpy(point_before, ctrl.gt911_point, sizeof(point_before));
        const bool waits_for_interrupt = !ctrl.read_again;
        const unsigned waits = bus.waits;

        sf_touch_panel_v2_payload_t got = {};
        const ssp_err_t err = payload_get(&ctrl, &got);

        check(bus.waits == waits + (waits_for_interrupt ? 1u : 0u));
        if (err != SSP_SUCCESS) {
            check(err == SF_TOUCH_PANEL_COMBO_ERR_I2C && ctrl.read_again && same(ctrl.last_payload, before));
            continue;
        }
        check(!ctrl.read_again);
        check(got.event_type >= SF_TOUCH_PANEL_V2_EVENT_INVALID &&
              got.event_type <= SF_TOUCH_PANEL_V2_EVENT_NONE);
        if (ft) {
            check_ft5x06(bytes, before, got);
            check(same(ctrl.last_payload, got));
        } else {
            check_gt911(bytes, point_before, before, got, ctrl);
            check((bytes[0] & 0x80) == 0 || same(ctrl.last_payload, got));
        }
    }
    return 0;
}
