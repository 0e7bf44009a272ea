/*
 * Makes and edits FAT disk images by running mkfs.fat and the mtools commands through popen and
 * the shell. Every argument built from a caller's string passes through quoted, and every tool but
 * mdir runs via run, which prints the tool's error output when it fails. Writing bytes goes
 * through a temporary host file and usb_drive_put. Filling asks mdir for the free space and writes
 * one file of exactly that size.
 */
#include "sim/media/usb_drive_image.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace sim {
namespace {

// Wraps s in single quotes for the shell. Each embedded quote becomes '\'' (close the quote, an
// escaped quote, reopen the quote), so that characters inside the string are never interpreted.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs a tool; its standard error comes back through a pipe and goes to this process's stderr
// when the tool fails (no file in a shared folder carries it).
bool run(const std::string& command) {
    // The order of the redirections matters. 2>&1 first points stderr at the pipe, then >/dev/null
    // discards stdout, so only error output is read.
    FILE* p = popen((command + " 2>&1 >/dev/null").c_str(), "r");
    if (p == nullptr) {
        std::fprintf(stderr, "usb drive image: cannot run: %s\n", command.c_str());
        return false;
    }
    std::string errors;
    char chunk[512];
    // The pipe is drained before pclose, so a tool with a lot of error output never blocks on a
    // full pipe.
    for (std::size_t n = 0; (n = std::fread(chunk, 1, sizeof(chunk), p)) > 0;) {
        errors.append(chunk, n);
    }
    // pclose returns the shell's wait status. Any nonzero value, whether an exit code or a signal,
    // counts as failure.
    const int status = pclose(p);
    if (status != 0) {
        std::fprintf(stderr, "usb drive image: failed: %s\n%s", command.c_str(), errors.c_str());
    }
    return status == 0;
}

// A new private file (mkstemp) under TMPDIR, or /tmp without it; empty when none can be made.
std::string temp_file() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/tlq-usb-drive-XXXXXX";
    // mkstemp fills in the XXXXXX in place and creates the file. Only the name is needed, so the
    // descriptor is closed.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        std::fprintf(stderr, "usb drive image: no temporary file in %s\n", pattern.c_str());
        return "";
    }
    close(fd);
    return pattern;
}

} // namespace

bool make_usb_drive_image(const std::string& path, unsigned megabytes, unsigned fat_bits,
                          const std::string& label) {
    // The old image is removed first so that mkfs.fat -C creates a fresh file.
    std::remove(path.c_str());
    std::string command = "mkfs.fat -C -n " + quoted(label);
    if (fat_bits != 0) {
        command += " -F " + std::to_string(fat_bits);
    }
    // mkfs.fat takes the size in 1024-byte blocks, so 64 megabytes becomes 65536.
    return run(command + " " + quoted(path) + " " + std::to_string(megabytes * 1024u));
}

bool usb_drive_put(const std::string& image, const std::string& source, const std::string& name) {
    // -o overwrites a file of that name already on the volume. MTOOLS_NO_VFAT=0 keeps long file
    // names allowed.
    return run("MTOOLS_NO_VFAT=0 mcopy -o -i " + quoted(image) + " " + quoted(source) + " " +
               quoted("::" + name));
}

bool usb_drive_get(const std::string& image, const std::string& name, const std::string& destination) {
    // The destination is removed first, so a failed copy cannot leave an older file there.
    std::remove(destination.c_str());
    return run("MTOOLS_NO_VFAT=0 mcopy -n -i " + quoted(image) + " " + quoted("::" + name) + " " +
               quoted(destination));
}

bool usb_drive_put_bytes(const std::string& image, const std::string& name, const std::string& bytes) {
    const std::string tmp = temp_file();
    if (tmp.empty()) {
        return false;
    }
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    const bool ok = usb_drive_put(image, tmp, name);
    // The temporary file is removed whether or not the copy worked.
    std::remove(tmp.c_str());
    return ok;
}

bool usb_drive_mkdir(const std::string& image, const std::string& name) {
    return run("mmd -i " + quoted(image) + " " + quoted("::" + name));
}

std::int64_t usb_drive_free_bytes(const std::string& image) {
    FILE* p = popen(("mdir -i " + quoted(image) + " :: 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        return -1;
    }
    std::int64_t free_bytes = -1;
    char line[512];
    while (std::fgets(line, sizeof(line), p) != nullptr) {
        const std::string s(line);
        // On a line containing " bytes free", the digits before it are the count, with any
        // separators skipped. If several lines match, the last one wins.
        const std::size_t pos = s.find(" bytes free");
        if (pos != std::string::npos) {
            std::string digits;
            for (std::size_t i = 0; i < pos; ++i) {
                if (s[i] >= '0' && s[i] <= '9') {
                    digits += s[i];
                }
            }
            free_bytes = digits.empty() ? -1 : std::stoll(digits);
        }
    }
    pclose(p);
    return free_bytes;
}

bool usb_drive_fill(const std::string& image, const std::string& name) {
    const std::int64_t free_bytes = usb_drive_free_bytes(image);
    if (free_bytes < 0) {
        return false;
    }
    // A volume with no free bytes needs no filler. Otherwise one file of exactly the free byte
    // count, all 'F', takes the rest.
    return free_bytes == 0 ||
           usb_drive_put_bytes(image, name, std::string(static_cast<std::size_t>(free_bytes), 'F'));
}

} // namespace sim
