/*
 * Turns the media options into a MediaOptions record and checks the image files it names before a
 * run uses them. parse_media_option sorts each option: a plain --sd-card value sets the power-on
 * card, while values with @AT and the remove options append timed Actions, an empty image marking
 * a pull. check_media_images runs check_medium_image over the power-on card and every inserted
 * image. provide_delivered_card either checks the data folder's card or creates it when the file
 * is absent.
 */
#include "sim/program/media_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "core/AppRelease.h"
#include "sim/devices/sd_card_image.h"
#include "sim/media/sd_card_store.h"
#include "sim/program/options.h"

namespace sim {
namespace {

// Every image must be a whole multiple of this size; it is also the size of the first-sector read
// that proves the file can be read.
constexpr std::uint64_t kSector = 512;
constexpr std::uint64_t kMaxSectors = 0xFFFFFFFFull; // 32-bit sector addresses

// "IMAGE[@AT]": the medium put in AT into the run (at power-on without @AT).
bool parse_insertion(const std::string& text, MediaOptions::Action& out) {
    const std::size_t at = text.rfind('@');
    out.image = text.substr(0, at);
    out.at = 0;
    // An empty image such as "@5s" is refused, and the time is parsed only when an '@' was found.
    return !out.image.empty() && (at == std::string::npos || parse_duration(text.substr(at + 1), out.at));
}

} // namespace

bool is_media_option(const std::string& arg) {
    return arg == "--sd-card" || arg == "--sd-remove" || arg == "--usb-drive" || arg == "--usb-remove";
}

bool parse_media_option(const std::string& arg, const std::string& value, MediaOptions& options,
                        std::string& error) {
    MediaOptions::Action a;
    if (arg == "--sd-card") {
        // A value of "none" or without '@' sets the power-on card, and the last such option wins.
        // An empty value falls through to parse_insertion, which refuses it.
        if (!value.empty() && (value == "none" || value.find('@') == std::string::npos)) {
            options.sd_card = value;
            return true;
        }
        if (!parse_insertion(value, a)) {
            error = "bad card for --sd-card (IMAGE[@AT] or none): " + value;
            return false;
        }
        options.sd_actions.push_back(a);
        return true;
    }
    if (arg == "--usb-drive") {
        if (!parse_insertion(value, a)) {
            error = "bad drive for --usb-drive (IMAGE[@AT]): " + value;
            return false;
        }
        options.usb_actions.push_back(a);
        return true;
    }
    // Only --sd-remove and --usb-remove reach here. Their value is just the time, and the Action's
    // image stays empty, which marks a pull.
    if (!parse_duration(value, a.at)) {
        error = "bad time for " + arg + ": " + value;
        return false;
    }
    (arg == "--sd-remove" ? options.sd_actions : options.usb_actions).push_back(a);
    return true;
}

bool check_medium_image(const std::string& image, const std::string& what, std::string& error) {
    const std::string name = what + " " + image + ": ";
    struct stat st = {};
    if (stat(image.c_str(), &st) != 0) {
        // ENOENT gets a short text of its own; other stat failures report the system message.
        error = name + (errno == ENOENT ? "no such file" : std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = name + "not a file";
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) {
        error = name + "the image is empty";
        return false;
    }
    // Example: 1024 bytes pass as two sectors, while 1000 bytes fail because 1000 % 512 = 488.
    if (size % kSector != 0) {
        error = name + "the image is " + std::to_string(size) + " bytes, not a whole number of " +
                std::to_string(kSector) + "-byte sectors";
        return false;
    }
    if (size / kSector > kMaxSectors) {
        error = name + "the image is larger than 2^32 sectors";
        return false;
    }
    // Opening for reading and writing, not just reading, confirms that the simulated medium can be
    // written back.
    const int fd = open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = name + "cannot be opened for reading and writing (" + std::strerror(errno) + ")";
        return false;
    }
    std::uint8_t sector[kSector];
    const ssize_t got = pread(fd, sector, sizeof(sector), 0);
    // errno is saved before close, which may change it, so the message reports the read's own
    // failure.
    const int read_errno = errno;
    close(fd);
    // Fewer than 512 bytes counts as a failure and is reported as a short read when pread returned
    // no error.
    if (got != static_cast<ssize_t>(sizeof(sector))) {
        error = name + "cannot be read (" + (got < 0 ? std::strerror(read_errno) : "short read") + ")";
        return false;
    }
    return true;
}

bool provide_delivered_card(const std::string& image, bool tell, std::string& error) {
    // An existing card is only checked, never remade, so whatever earlier runs stored on it stays.
    if (access(image.c_str(), F_OK) == 0) {
        return check_medium_image(image, "the data folder's card", error);
    }
    const SdCardProperties properties{default_sd_cid(), SdCardKind::SdMemory, false};
    if (!create_sd_image(image, kSdMinStoreSectors, properties, error)) {
        error = "cannot make the data folder's card " + image + ": " + error;
        return false;
    }
    // kAppEarlierRelease is a compile-time constant, so only one of the two ways of making the
    // card is built in.
    if constexpr (kAppEarlierRelease) {
        // The earlier release formats its FAT card itself (its erase service); it comes blank.
        if (tell) {
            std::fprintf(stderr, "tlq-sim: a new unit: its SD card %s is blank\n", image.c_str());
        }
        return true;
    }
    if (!format_sd_store(image, kSdMinStoreSectors, true, 0, error)) {
        error = "cannot make the data folder's card " + image + ": " + error;
        return false;
    }
    if (tell) {
        std::fprintf(stderr,
                     "tlq-sim: a new unit: its SD card %s is formatted and commissioned, as delivered\n",
                     image.c_str());
    }
    return true;
}

bool check_media_images(const MediaOptions& options, std::string& error) {
    // An empty sd_card (the data folder's card) and "none" (an empty slot) name no file, so
    // neither is checked here.
    if (!options.sd_card.empty() && options.sd_card != "none" &&
        !check_medium_image(options.sd_card, "--sd-card", error)) {
        return false;
    }
    for (const MediaOptions::Action& a : options.sd_actions) {
        // Pull actions carry no image and are skipped. The first failing image stops the check,
        // with its message left in error.
        if (!a.image.empty() && !check_medium_image(a.image, "--sd-card", error)) {
            return false;
        }
    }
    for (const MediaOptions::Action& a : options.usb_actions) {
        if (!a.image.empty() && !check_medium_image(a.image, "--usb-drive", error)) {
            return false;
        }
    }
    return true;
}

} // namespace sim
