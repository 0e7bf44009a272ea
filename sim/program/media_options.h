// The simulator's media options: the SD card in the slot at power-on, cards and USB drives put in
// and pulled during the run, and the check of every image file the run is to use.
#pragma once

#include <string>
#include <vector>

#include "sim/core/virtual_clock.h"

namespace sim {

struct MediaOptions {
    // Card in the SD slot at power-on: empty for the data folder's card, "none" for an empty slot.
    std::string sd_card;
    // A medium put in (its image) or pulled (empty image) `at` into the run.
    struct Action {
        Nanos at = 0;
        std::string image;
    };
    std::vector<Action> sd_actions;
    std::vector<Action> usb_actions;
};

// Whether `arg` is a media option (each takes a value).
bool is_media_option(const std::string& arg);
// Parses the value of a media option; false with a message in `error` when it is bad.
bool parse_media_option(const std::string& arg, const std::string& value, MediaOptions& options,
                        std::string& error);

// Checks that `image` can be a medium of the simulated board: a file that exists, can be read
// and written, holds at least one 512-byte sector and a whole number of them. `what` names the
// option in the message, e.g. "--sd-card".
bool check_medium_image(const std::string& image, const std::string& what, std::string& error);
// The data folder's card `image`: checked when it exists; otherwise made as the factory delivers a
// unit's card (the smallest card the log store takes, formatted and commissioned, as
// `tlq-sdcard create IMAGE --size min --commission` makes it), told on stderr when `tell`.
bool provide_delivered_card(const std::string& image, bool tell, std::string& error);

// Checks every image the options name (the power-on card, unless it is "none", and every medium
// put in during the run).
bool check_media_images(const MediaOptions& options, std::string& error);

} // namespace sim
