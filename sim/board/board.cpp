#include "sim/board/board.h"

#include <sys/stat.h>

#include <cerrno>

namespace sim {

Board& board() {
    static Board instance;
    return instance;
}

bool make_directories(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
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
    if (!sd_card_.present() && !config_.sd_card_image.empty()) {
        sd_card_.insert(config_.sd_card_image);
    }
    power().power_on();
    return data_flash_.attached() || data_flash_.attach(data_path("dataflash.bin"));
}

}  // namespace sim
