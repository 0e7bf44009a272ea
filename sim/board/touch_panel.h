// The capacitive touch panel of the display and its controller chip, as the board wires them:
// the chip sits alone on I2C controller 0 (RIIC0), its reset input on P414 (pulled up while the
// pin is not driven) and its interrupt output on P706, which is the input of external interrupt
// 7 (pulled up; the chip pulls it low). Which chip is fitted is part of the board: a GT911, an
// FT5x06 or none. The touches come from a script in the world's time, kept across boots.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/devices/external_irq.h"
#include "sim/devices/ft5x06.h"
#include "sim/devices/gt911.h"
#include "sim/devices/i2c_bus.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/touch_script.h"

namespace sim {

enum class TouchChip : std::uint8_t { None, Ft5x06, Gt911 };

const char* touch_chip_name(TouchChip chip);

class TouchPanel : private TouchLines {
  public:
    static constexpr std::uint16_t kPinReset = pin_id(4, 14); // P414
    static constexpr std::uint16_t kPinInt = pin_id(7, 6);    // P706
    static constexpr unsigned kIrqChannel = 7;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 480;

    // The bus of I2C controller 0.
    I2cBus& bus() { return bus_; }
    Gt911& gt911() { return gt911_; }
    Ft5x06& ft5x06() { return ft5x06_; }
    // The fitted chip, or nullptr.
    TouchController* chip();
    TouchChip fitted() const { return fitted_; }

    TouchScript& script() { return script_; }

    // Wires the fitted chip and powers it up; `world_at_power_on` is the world's time at the
    // clock's 0.
    void power_on(TouchChip fitted, IoPorts& ports, ExternalIrqs& irqs, Nanos world_at_power_on);

  private:
    bool int_line_level() const override;
    void drive_int_low(bool low) override;
    std::optional<TouchPosition> finger() const override;
    bool reset_level() const;
    static void on_reset_pin(void* self, std::uint16_t pin, bool level);

    I2cBus bus_;
    Gt911 gt911_;
    Ft5x06 ft5x06_;
    TouchScript script_;
    TouchChip fitted_ = TouchChip::None;
    IoPorts* ports_ = nullptr;
    ExternalIrqs* irqs_ = nullptr;
    Nanos world_at_power_on_ = 0;
};

} // namespace sim
