/*
 * Holds the process's one board and brings it up for a boot. Board::power_on calls each device
 * model's power-on in a fixed order and returns false at the first file of the data folder that
 * cannot be attached. A file is attached again only when its path differs from the one already
 * held, so the same folder keeps its attached files from boot to boot. What is in the SD slot at
 * power-on comes from the plug schedule, else from the configured image. The NV RAM's chip select
 * follows its port pin through a hook.
 */
#include "sim/board/board.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace sim {

Board* g_board = nullptr;

Board& make_board() {
    if (g_board == nullptr) {
        g_board = new Board;
    }
    return *g_board;
}

// The power-cut plan is held by power(), outside the board, so it is cleared here too, leaving no
// cut armed from an earlier test.
void reset_board() {
    delete g_board;
    g_board = new Board;
    power().set_plan(PowerCutPlan{});
}

bool make_directories(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
    // Creates each prefix that ends before a '/' and then the whole path: "a/b/c" makes "a",
    // "a/b", "a/b/c". Starting at 1 keeps an absolute path from producing an empty prefix, and a
    // folder that already exists (EEXIST) is not an error.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            const std::string prefix = dir.substr(0, pos);
            if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

bool Board::power_on(ResetKind kind) {
    last_reset_ = kind;
    // The folder must exist before any file in it is attached below.
    if (!make_directories(config_.data_dir)) {
        return false;
    }
    data_flash_.power_on();
    crc_.power_on();
    ms_timer_.power_on();
    control_timer_.power_on();
    ports_.power_on();
    ports_.set_hardware_version(config_.hardware_version);
    watchdog_.power_on();
    sd_card_.power_on();
    power_on_sd_slot();
    power().power_on();
    if (!power_on_memories_and_clock(kind)) {
        return false;
    }
    if (!chamber_.power_on(ports_, config_.world_time_at_power_on, data_path("chamber.bin"))) {
        return false;
    }
    sensors_.power_on(config_.hardware_version, ports_, chamber_);
    // The reset-status model gets whether this is a warm reset and whether the previous boot ended
    // in a watchdog reset.
    reset_status_.power_on(kind == ResetKind::Warm, previous_boot_end() == BootEnd::WatchdogReset);
    if (!power_on_door_and_nv_ram()) {
        return false;
    }
    external_irqs_.power_on();
    touch_.power_on(config_.touch_chip, ports_, external_irqs_, config_.world_time_at_power_on);
    // The file of the current data folder (a test may change folders between boots).
    const std::string flash_path = data_path("dataflash.bin");
    // attach runs only when the folder changed, and its result becomes the result of the whole
    // power-on.
    return data_flash_.path() == flash_path || data_flash_.attach(flash_path);
}

// Static with a void* context so it can serve as the schedule's callback. An empty image pulls the
// card, and a failed insert is only reported on stderr.
void Board::plug_sd_card(void* board, const PlugAction& action) {
    SdCard& card = static_cast<Board*>(board)->sd_card_;
    if (action.image.empty()) {
        card.remove();
    } else if (!card.insert(action.image)) {
        std::fprintf(stderr, "sd: cannot use card image %s\n", action.image.c_str());
    }
}

void Board::power_on_sd_slot() {
    const PlugAction* current = sd_schedule_.power_on(config_.sd_plan, config_.world_time_at_power_on,
                                                      &Board::plug_sd_card, this, "SD card plug");
    if (current != nullptr) {
        // The slot is replugged only when it differs from the action: a pull while a card is in,
        // or a card other than the one present. Otherwise the card in the slot stays as it is.
        if (current->image.empty() || !sd_card_.present() || sd_card_.image() != current->image) {
            plug_sd_card(this, *current);
        }
    } else if (!sd_card_.present() && !config_.sd_card_image.empty()) {
        sd_card_.insert(config_.sd_card_image);
    }
}

bool Board::power_on_door_and_nv_ram() {
    door_line_.power_on();
    reference_pulses_.set_handler(
        [](void* line, std::uint32_t event) { static_cast<SerialLine*>(line)->line_condition(event); },
        &door_line_);
    door_contact_.power_on(ports_, config_.hardware_version, chamber_.door_open());
    door_sensor_.power_on(
        config_.world_time_at_power_on,
        [](void* chamber) { return static_cast<Chamber*>(chamber)->door_open(); }, &chamber_);
    chamber_.set_door_listener(
        [](void* contact, bool open) { static_cast<DoorContact*>(contact)->set_door_open(open); },
        &door_contact_);

    const std::string nv_path = data_path("nvram.bin");
    if (nv_ram_.path() != nv_path && !nv_ram_.attach(nv_path)) {
        return false;
    }
    nv_ram_.power_on();
    nv_ram_spi_.power_on();
    // The chip select pin pulled up while the port is an input; the chip follows the pin, seeing
    // the bytes clocked before each change.
    ports_.remove_hooks(&nv_ram_spi_);
    // With the master's earlier hooks removed first, a repeated power-on leaves only this one hook
    // on the select pin.
    ports_.on_change(
        kPinNvRamSelect,
        [](void* spi, std::uint16_t, bool level) {
            auto* master = static_cast<SciSpiMaster*>(spi);
            master->catch_up();
            board().nv_ram().set_select_high(level);
        },
        &nv_ram_spi_);
    // The chip starts deselected, as the pull-up holds the pin high.
    nv_ram_.set_select_high(true);
    // At a power cut, the bytes already clocked reach the chip before the board stops.
    power().add_cut_hook([](void* spi) { static_cast<SciSpiMaster*>(spi)->catch_up(); }, &nv_ram_spi_);
    return true;
}

bool Board::power_on_memories_and_clock(ResetKind kind) {
    // The chip is replaced only when the configured one differs.
    if (qspi_nor_.chip() != config_.qspi_chip) {
        qspi_nor_.set_chip(config_.qspi_chip);
    }
    // The files of the current data folder (a test may change folders between boots).
    const std::string nor_path = data_path("qspi-nor.bin");
    const std::string rtc_path = data_path("rtc.bin");
    const bool files = (qspi_nor_.path() == nor_path || qspi_nor_.attach(nor_path)) &&
                       (rtc_.path() == rtc_path || rtc_.attach(rtc_path));
    // The QSPI controller's memory window maps the NOR flash's file, so that file must be attached
    // first.
    if (!files || !qspi_.attach_window(qspi_nor_.path())) {
        return false;
    }
    qspi_nor_.power_on(kind);
    qspi_.power_on();
    sdram_.power_on();
    rtc_.power_on(config_.world_time_at_power_on);
    // The crystal error is set only when the configuration asks for it.
    if (config_.set_rtc_crystal) {
        rtc_.set_crystal_error_ppb(config_.rtc_crystal_ppb);
    }
    agt_.power_on();
    system_registers_.power_on();
    audio_.power_on();
    reference_pulses_.power_on();
    lcd_.power_on(config_.world_time_at_power_on);
    usb_.power_on(config_.usb_plan, config_.world_time_at_power_on);
    const std::string code_flash_path = data_path("code-flash.bin");
    if (code_flash_.path() != code_flash_path && !code_flash_.attach(code_flash_path)) {
        return false;
    }
    code_flash_.power_on();
    return true;
}

} // namespace sim
