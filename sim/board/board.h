// The simulated board: every device model of the controller, wired together, and its power-on.
// Tests and the simulator configure it before a boot; the platform layer's host implementations
// reach the devices through board().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/sensor_chain.h"
#include "sim/board/touch_panel.h"
#include "sim/chamber/chamber.h"
#include "sim/core/boot_harness.h"
#include "sim/core/power.h"
#include "sim/core/virtual_clock.h"
#include "sim/devices/crc_unit.h"
#include "sim/devices/data_flash.h"
#include "sim/devices/door_contact.h"
#include "sim/devices/door_sensor_unit.h"
#include "sim/devices/nv_ram.h"
#include "sim/devices/reset_status.h"
#include "sim/devices/sci_spi_master.h"
#include "sim/devices/serial_line.h"
#include "sim/devices/external_irq.h"
#include "sim/devices/gpt_timer.h"
#include "sim/devices/io_ports.h"
#include "sim/devices/lcd_controller.h"
#include "sim/devices/plug_plan.h"
#include "sim/devices/sd_card.h"
#include "sim/devices/watchdog.h"
#include "sim/devices/agt_timers.h"
#include "sim/devices/code_flash.h"
#include "sim/devices/audio_out.h"
#include "sim/devices/qspi_controller.h"
#include "sim/devices/qspi_nor.h"
#include "sim/devices/reference_pulses.h"
#include "sim/devices/rtc.h"
#include "sim/devices/sdram_controller.h"
#include "sim/devices/system_registers.h"
#include "sim/devices/usb_socket.h"

namespace sim {

struct BoardConfig {
    // Folder of the unit's non-volatile files; created when missing.
    std::string data_dir = "sim-data";
    unsigned hardware_version = 0;
    // Virtual time of the world when this boot's power came on (the clock of the boot starts at 0).
    Nanos world_time_at_power_on = 0;
    // Image put into the SD card slot at power-on when the slot is empty (none when empty).
    std::string sd_card_image;
    // Cards put into and pulled from the SD slot, in the world's time; at a power-on the last
    // action before it (when there is one) decides what is in the slot, over sd_card_image.
    std::vector<PlugAction> sd_plan;
    // The serial NOR flash fitted on the QSPI controller.
    QspiNor::Chip qspi_chip = QspiNor::Chip::Issi;
    // When set, the real-time clock's crystal gets this error (in parts per billion) at power-on.
    bool set_rtc_crystal = false;
    std::int64_t rtc_crystal_ppb = 0;
    // USB drives inserted into and removed from the USB host socket, in the world's time.
    std::vector<UsbPlugAction> usb_plan;
    // The touch panel's controller chip.
    TouchChip touch_chip = TouchChip::Gt911;
    // False: the display stays dark and the GUI draws nothing (to measure what drawing costs).
    bool display_drawn = true;
};

class Board {
  public:
    BoardConfig& config() { return config_; }

    DataFlash& data_flash() { return data_flash_; }
    CrcUnit& crc() { return crc_; }
    GptTimer& ms_timer() { return ms_timer_; }
    GptTimer& control_timer() { return control_timer_; }
    IoPorts& ports() { return ports_; }
    Watchdog& watchdog() { return watchdog_; }
    SdCard& sd_card() { return sd_card_; }
    QspiNor& qspi_nor() { return qspi_nor_; }
    QspiController& qspi() { return qspi_; }
    SdramController& sdram() { return sdram_; }
    RealTimeClock& rtc() { return rtc_; }
    AgtTimers& agt() { return agt_; }
    SystemRegisters& system_registers() { return system_registers_; }
    AudioOut& audio() { return audio_; }
    ReferencePulses& reference_pulses() { return reference_pulses_; }
    LcdController& lcd() { return lcd_; }
    Chamber& chamber() { return chamber_; }
    SensorChain& sensors() { return sensors_; }
    UsbSocket& usb() { return usb_; }
    CodeFlash& code_flash() { return code_flash_; }
    ResetStatus& reset_status() { return reset_status_; }
    // The door: the sensor unit on the door line (serial channel 9) and the contact (P406 on
    // hardware version 1), both following the chamber's door.
    SerialLine& door_line() { return door_line_; }
    DoorSensorUnit& door_sensor() { return door_sensor_; }
    DoorContact& door_contact() { return door_contact_; }
    // The NV RAM (file nvram.bin) on serial channel 7 in SPI mode, chip select P403.
    NvRam& nv_ram() { return nv_ram_; }
    SciSpiMaster& nv_ram_spi() { return nv_ram_spi_; }
    ExternalIrqs& external_irqs() { return external_irqs_; }
    TouchPanel& touch() { return touch_; }

    // Brings the board up for a boot of kind `kind`: volatile device state to its reset values,
    // non-volatile files of the data folder attached, power-cut plan armed. Returns false when the
    // data folder cannot be used.
    bool power_on(ResetKind kind);

    ResetKind last_reset() const { return last_reset_; }
    Nanos world_time() const { return config_.world_time_at_power_on + clock().now(); }
    std::string data_path(const char* file) const { return config_.data_dir + "/" + file; }

  private:
    bool power_on_memories_and_clock(ResetKind kind);
    bool power_on_door_and_nv_ram();
    void power_on_sd_slot();
    static void plug_sd_card(void* board, const PlugAction& action);

    BoardConfig config_;
    DataFlash data_flash_;
    CrcUnit crc_;
    GptTimer ms_timer_{"GPT3 1 ms"};
    GptTimer control_timer_{"GPT4 control"};
    IoPorts ports_;
    Watchdog watchdog_;
    SdCard sd_card_;
    PlugSchedule sd_schedule_;
    QspiNor qspi_nor_;
    QspiController qspi_{qspi_nor_};
    SdramController sdram_;
    RealTimeClock rtc_;
    AgtTimers agt_{rtc_};
    SystemRegisters system_registers_{rtc_, qspi_};
    AudioOut audio_;
    ReferencePulses reference_pulses_;
    LcdController lcd_;
    Chamber chamber_;
    SensorChain sensors_;
    UsbSocket usb_;
    CodeFlash code_flash_;
    ResetStatus reset_status_;
    SerialLine door_line_;
    DoorSensorUnit door_sensor_{door_line_, reference_pulses_};
    DoorContact door_contact_;
    NvRam nv_ram_;
    SciSpiMaster nv_ram_spi_{nv_ram_};
    ExternalIrqs external_irqs_;
    TouchPanel touch_;
    ResetKind last_reset_ = ResetKind::PowerOn;
};

// The board of this process, made at its first use. Inline: the devices' models and the HAL's
// host side reach it on every access.
extern Board* g_board;
Board& make_board();
inline Board& board() {
    return g_board != nullptr ? *g_board : make_board();
}
// Replaces the board with a new one as it leaves the factory: default configuration, no files
// attached, no faults, no power-cut plan. Tests start from it, as a fresh process would.
void reset_board();

// Creates `dir` and its parents when missing.
bool make_directories(const std::string& dir);

} // namespace sim
