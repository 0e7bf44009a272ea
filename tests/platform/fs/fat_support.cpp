// Test support of the FAT layer.
#include "tests/platform/fs/fat_support.h"

#include "platform/fs/host/fx_host.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tlq::test {

// Gives a readable name for a spec, such as "FAT16" or "FAT32Partitioned".
std::string ImageSpec::name() const {
    std::string n = "FAT" + std::to_string(fat);
    if (partition_at != 0) {
        n += "Partitioned";
    }
    return n;
}

// Wraps s in single quotes for the shell; each quote inside closes, is escaped and reopens, so
// it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// Output is the child's stdout and stderr merged; code is -1 when popen fails or the child did not
// exit normally, otherwise its exit status.
ToolRun run(const std::string& command) {
    // mkfs.fat and fsck.fat live in /usr/sbin, which a user's PATH may lack.
    const std::string full =
        "env PATH=\"/usr/sbin:/sbin:$PATH\" LC_ALL=C TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null " +
        command + " 2>&1";
    ToolRun r{-1, {}};
    FILE* p = popen(full.c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0) {
        r.output.append(buffer, n);
    }
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Sizes the file to partition_at + kib * 2 sectors of 512 bytes; the fixed volume id and
// --invariant keep the images built from one spec alike. With partition_at 2048 and kib 8192, the
// file has 18432 sectors.
void make_image(const std::string& path, const ImageSpec& spec) {
    const std::uint64_t sectors = std::uint64_t{spec.kib} * 2;
    std::string options = "-F " + std::to_string(spec.fat) + " -s " + std::to_string(spec.cluster_sectors) +
                          " -f " + std::to_string(spec.fats) + " -i 1234ABCD --invariant";
    if (spec.root_entries != 0) {
        options += " -r " + std::to_string(spec.root_entries);
    }
    { std::ofstream out(path, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(path, (spec.partition_at + sectors) * 512);
    if (spec.partition_at != 0) {
        // A partition table with one FAT partition.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // The only partition entry sits at 446: type at byte 4 (0x01 for FAT12, 0x0E for FAT16,
        // 0x0C otherwise), start sector at 8, sector count at 12, then the 55 AA signature ends
        // the sector.
        unsigned char mbr[512] = {};
        unsigned char* e = mbr + 446;
        e[4] = spec.fat == 12 ? 0x01 : (spec.fat == 16 ? 0x0E : 0x0C);
        auto put32 = [](unsigned char* p, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                p[i] = static_cast<unsigned char>(v >> (8 * i));
            }
        };
        put32(e + 8, spec.partition_at);
        put32(e + 12, static_cast<std::uint32_t>(sectors));
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        f.write(reinterpret_cast<char*>(mbr), 512);
        // mkfs.fat writes the volume at the partition start and records the same start as hidden
        // sectors.
        options +=
            " --offset=" + std::to_string(spec.partition_at) + " -h " + std::to_string(spec.partition_at);
    }
    const ToolRun r = run("mkfs.fat " + options + " " + quote(path) + " " + std::to_string(spec.kib));
    ASSERT_EQ(0, r.code) << r.output;
}

// mtools takes a byte offset after "@@": a partition at sector 63 becomes "@@32256".
std::string mtools_image(const std::string& path, const ImageSpec& spec) {
    std::string image = path;
    if (spec.partition_at != 0) {
        image += "@@" + std::to_string(std::uint64_t{spec.partition_at} * 512);
    }
    return "-i " + quote(image);
}

// For a partitioned image, the bytes from partition_at * 512 onward are copied to path.volume and
// that copy is checked; -n keeps fsck.fat from writing.
ToolRun fsck(const std::string& path, const ImageSpec& spec) {
    std::string volume = path;
    if (spec.partition_at != 0) {
        volume = path + ".volume";
        std::ifstream in(path, std::ios::binary);
        std::ofstream out(volume, std::ios::binary | std::ios::trunc);
        in.seekg(std::streamoff{spec.partition_at} * 512);
        out << in.rdbuf();
    }
    return run("fsck.fat -n " + quote(volume));
}

// Copies one file out of the image into image.out, reports the tool's exit code through code and
// returns the copied bytes.
std::string mcopy_out(const std::string& image, const ImageSpec& spec, const std::string& path, int* code) {
    const std::string out = image + ".out";
    const ToolRun r =
        run("mcopy -n -o " + mtools_image(image, spec) + " " + quote("::" + path) + " " + quote(out));
    *code = r.code;
    return TempDir::read(out);
}

// Copies the whole tree out into a fresh image.tree directory and maps each regular file's path,
// such as "/SUB/INNER.TXT", to its bytes.
std::map<std::string, std::string> mcopy_all(const std::string& image, const ImageSpec& spec) {
    const std::string out = image + ".tree";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const ToolRun r = run("mcopy -s -n -o " + mtools_image(image, spec) + " ::/ " + quote(out));
    EXPECT_EQ(0, r.code) << r.output;
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out)) {
        if (e.is_regular_file()) {
            files["/" + std::filesystem::relative(e.path(), out).string()] = TempDir::read(e.path().string());
        }
    }
    return files;
}

void mcopy_in(const std::string& image, const ImageSpec& spec, const std::string& host_file,
              const std::string& path) {
    const ToolRun r =
        run("mcopy -o " + mtools_image(image, spec) + " " + quote(host_file) + " " + quote("::" + path));
    ASSERT_EQ(0, r.code) << r.output;
}

// Keeps only output lines starting with "::" + dir + "/" and strips that prefix: for dir "/SUB",
// "::/SUB/a.txt" gives "a.txt", and a trailing "/" marking a directory is dropped.
std::vector<std::string> mdir_names(const std::string& image, const ImageSpec& spec, const std::string& dir) {
    const ToolRun r = run("mdir -b -a " + mtools_image(image, spec) + " " + quote("::" + dir));
    std::vector<std::string> names;
    std::string prefix = "::" + dir;
    if (prefix.back() != '/') {
        prefix += '/';
    }
    std::size_t at = 0;
    while (at < r.output.size()) {
        std::size_t end = r.output.find('\n', at);
        if (end == std::string::npos) {
            end = r.output.size();
        }
        std::string line = r.output.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) {
            std::string name = line.substr(prefix.size());
            if (!name.empty() && name.back() == '/') {
                name.pop_back(); // a directory
            }
            names.push_back(name);
        }
        at = end + 1;
    }
    return names;
}

// A linear congruential step per byte, taking bits 16 to 23 of the state; the seed only sets the
// starting state, so pattern(n, s) is always the first n bytes of pattern(m, s) for any m above n.
std::string pattern(std::size_t bytes, unsigned seed) {
    std::string s(bytes, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

Volume::~Volume() {
    host::fx_media_record_end(&media_);
}

UINT Volume::open() {
    // The cache memory starts 4-byte aligned and holds whole sectors.
    return fx_media_open(&media_, "test volume", host::fx_ram_media_driver, &ram, memory_.data(),
                         static_cast<ULONG>(memory_.size() / 512 * 512));
}

UINT Volume::close() {
    return fx_media_close(&media_);
}

// An existing file is accepted and opened as it is; the bytes go in calls of piece bytes (2500
// bytes with piece 1000 make calls of 1000, 1000 and 500), the first failed write stops the loop,
// the file is always closed, and the first failure wins over the close status.
UINT Volume::write_file(const std::string& path, const std::string& bytes, std::size_t piece) {
    UINT status = fx_file_create(&media_, path.c_str());
    if (status != FX_SUCCESS && status != FX_ALREADY_CREATED) {
        return status;
    }
    FX_FILE file{};
    status = fx_file_open(&media_, &file, path.c_str(), FX_OPEN_FOR_WRITE);
    if (status != FX_SUCCESS) {
        return status;
    }
    for (std::size_t at = 0; at < bytes.size() && status == FX_SUCCESS; at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        status = fx_file_write(&file, bytes.data() + at, static_cast<ULONG>(n));
    }
    const UINT closed = fx_file_close(&file);
    return status != FX_SUCCESS ? status : closed;
}

// Appends whatever each 3000-byte read returned even when it failed, closes the file in every
// case, and treats the end of the file as success.
UINT Volume::read_file(const std::string& path, std::string* bytes) {
    FX_FILE file{};
    UINT status = fx_file_open(&media_, &file, path.c_str(), FX_OPEN_FOR_READ);
    if (status != FX_SUCCESS) {
        return status;
    }
    bytes->clear();
    char buffer[3000];
    for (;;) {
        ULONG got = 0;
        status = fx_file_read(&file, buffer, sizeof(buffer), &got);
        bytes->append(buffer, got);
        if (status != FX_SUCCESS) {
            break;
        }
    }
    const UINT closed = fx_file_close(&file);
    if (status == FX_END_OF_FILE) {
        status = FX_SUCCESS;
    }
    return status != FX_SUCCESS ? status : closed;
}

std::vector<std::string> Volume::list(const std::string& dir, UINT name_size) {
    std::vector<std::string> names;
    EXPECT_EQ(FX_SUCCESS, fx_directory_default_set(&media_, dir.c_str()));
    // The buffer is larger than name_size and filled with 'X', while the layer is given only
    // name_size; each name is taken up to its terminating zero.
    std::vector<CHAR> name(name_size + 16, 'X');
    UINT status = fx_directory_first_entry_find(&media_, name.data(), name_size);
    while (status == FX_SUCCESS) {
        names.emplace_back(name.data());
        status = fx_directory_next_entry_find(&media_, name.data(), name_size);
    }
    // A listing must end with no more entries; the default directory is then set back to the root
    // for the calls that follow.
    EXPECT_EQ(FX_NO_MORE_ENTRIES, status);
    EXPECT_EQ(FX_SUCCESS, fx_directory_default_set(&media_, "\\"));
    return names;
}

} // namespace tlq::test
