/*
 * Models scan-out of RGB565 frame buffers to the panel, and screenshots, on the virtual clock.
 * start fixes the start time and period. set_next_frame schedules one frame_start event at the
 * next frame boundary, where the pending buffer becomes the shown one and the vsync handler runs.
 * stop, start and power_on drop a pending switch. Planned screenshots persist in planned_ across
 * boots; power_on turns those not yet due into hardware events whose contexts live in a file-level
 * list. capture, save_png and write_png_rgb565 write what is shown as an 8-bit RGB PNG through
 * libpng.
 */
#include "sim/devices/lcd_controller.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace sim {

namespace {

struct ScreenshotEntry {
    LcdController* lcd;
    std::string path;
};

// Entries of the planned screenshots of the current boot (the events point at them).
std::vector<std::unique_ptr<ScreenshotEntry>>& screenshot_entries() {
    // Each entry is heap-allocated, so its address stays fixed while the vector grows. The
    // scheduled events hold those raw pointers, and power_on clears the list before adding the new
    // boot's entries.
    static std::vector<std::unique_ptr<ScreenshotEntry>> entries;
    return entries;
}

} // namespace

void LcdController::start(const std::uint16_t* frame) {
    running_ = true;
    started_at_ = clock().now();
    // period_ is fixed here, so set_frame_period changes the timing only from the next start.
    period_ = frame_period_;
    shown_ = frame;
    pending_ = nullptr;
    // A switch pending from before this start is cancelled, because its time came from the old
    // start.
    if (pending_event_ >= 0) {
        clock().cancel(pending_event_);
        pending_event_ = -1;
    }
}

void LcdController::stop() {
    running_ = false;
    pending_ = nullptr;
    if (pending_event_ >= 0) {
        clock().cancel(pending_event_);
        pending_event_ = -1;
    }
}

void LcdController::set_next_frame(const std::uint16_t* frame) {
    if (!running_) {
        return;
    }
    pending_ = frame;
    // A repeated call before the frame start only replaces pending_, so the last buffer given wins
    // and one event is kept.
    if (pending_event_ >= 0 && clock().active(pending_event_)) {
        return; // the switch already waits for the next frame start
    }
    const Nanos now = clock().now();
    // Frames count from started_at_. At 40 ms after start, 40'000'000 / 16'666'667 = 2, so the
    // switch is at start + 3 periods (50'000'001 ns). A call exactly on a frame start waits for
    // the next one.
    const Nanos frames = (now - started_at_) / period_ + 1;
    pending_event_ = clock().schedule(started_at_ + frames * period_, 0, kInterruptLevel, &frame_start, this,
                                      "LCD frame start");
}

void LcdController::frame_start(void* self) {
    auto* lcd = static_cast<LcdController*>(self);
    // The event has fired, so its id is dropped before any early return.
    lcd->pending_event_ = -1;
    if (!lcd->running_ || lcd->pending_ == nullptr) {
        return;
    }
    lcd->shown_ = lcd->pending_;
    lcd->pending_ = nullptr;
    lcd->switches_++;
    lcd->last_switch_ = clock().now();
    // The vsync handler runs only at a frame start that switched buffers.
    if (lcd->vsync_ != nullptr) {
        lcd->vsync_(lcd->vsync_context_);
    }
}

std::uint16_t LcdController::pixel(int x, int y) const {
    const std::uint16_t* frame = shown();
    // Out-of-range coordinates, or a stopped controller, read 0 (black).
    if (frame == nullptr || x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
        return 0;
    }
    return frame[y * kWidth + x];
}

std::vector<std::uint16_t> LcdController::capture() const {
    const std::uint16_t* frame = shown();
    if (frame == nullptr) {
        // A stopped controller captures an all-black frame of full size, so save_png writes a
        // black image.
        return std::vector<std::uint16_t>(static_cast<std::size_t>(kWidth) * kHeight, 0);
    }
    return std::vector<std::uint16_t>(frame, frame + static_cast<std::size_t>(kWidth) * kHeight);
}

bool LcdController::save_png(const std::string& path, std::string* error) const {
    const std::vector<std::uint16_t> frame = capture();
    return write_png_rgb565(path, frame.data(), kWidth, kHeight, error);
}

void LcdController::plan_screenshot(Nanos world_time, const std::string& path) {
    planned_.emplace_back(world_time, path);
}

void LcdController::take_screenshot(void* entry) {
    auto* e = static_cast<ScreenshotEntry*>(entry);
    std::string error;
    if (!e->lcd->save_png(e->path, &error)) {
        // A failed screenshot only prints a message; the simulation goes on.
        std::fprintf(stderr, "lcd: screenshot %s: %s\n", e->path.c_str(), error.c_str());
    }
}

void LcdController::power_on(Nanos world_time_at_power_on) {
    running_ = false;
    // The frame period and the planned screenshots survive a power-on.
    shown_ = nullptr;
    pending_ = nullptr;
    pending_event_ = -1;
    switches_ = 0;
    last_switch_ = 0;
    vsync_ = nullptr;
    vsync_context_ = nullptr;
    screenshot_entries().clear();
    for (const auto& [world, path] : planned_) {
        // Shots due before this power-on belong to earlier boots. A shot planned at world time 5
        // s, in a boot powered on at 3 s, is scheduled at 2 s of this boot's clock. A shot due
        // exactly at power-on is kept.
        if (world < world_time_at_power_on) {
            continue;
        }
        screenshot_entries().push_back(std::make_unique<ScreenshotEntry>(ScreenshotEntry{this, path}));
        clock().schedule_hardware(world - world_time_at_power_on, 0, &take_screenshot,
                                  screenshot_entries().back().get(), "screenshot");
    }
}

bool write_png_rgb565(const std::string& path, const std::uint16_t* pixels, int width, int height,
                      std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (error != nullptr) {
            *error = "cannot create the file";
        }
        return false;
    }
    // With null error handlers, libpng reports an error by a longjmp to the setjmp set up below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        if (error != nullptr) {
            *error = "out of memory";
        }
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng errors raised by the calls below return here, where the structures and the file are
    // released.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        if (error != nullptr) {
            *error = "write failed";
        }
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint16_t c = pixels[static_cast<std::size_t>(y) * width + x];
            // Each 5- or 6-bit channel widens to 8 bits by repeating its top bits, so 0x1F maps to
            // 255 and 0 to 0. Red 0xF800 becomes 255, 0, 0.
            const unsigned r5 = c >> 11;
            const unsigned g6 = (c >> 5) & 0x3Fu;
            const unsigned b5 = c & 0x1Fu;
            row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>((r5 << 3) | (r5 >> 2));
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>((g6 << 2) | (g6 >> 4));
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>((b5 << 3) | (b5 >> 2));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing fclose can lose buffered data, so it fails the whole write.
    const bool closed = std::fclose(file) == 0;
    if (!closed && error != nullptr) {
        *error = "write failed";
    }
    return closed;
}

} // namespace sim
