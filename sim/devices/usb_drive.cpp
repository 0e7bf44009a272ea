/*
 * Emulates a USB mass-storage drive that speaks the Bulk-Only transport over a disk image file.
 * control answers enumeration and the class reset and Get Max LUN requests. In the Command state
 * bulk_out takes a 31-byte command wrapper, and execute sets up either a response buffer or a
 * sector range. The transfer then moves through DataOut or DataIn to Status, where bulk_in returns
 * the 13-byte status wrapper and goes back to Command. Halt flags, needs_reset_ and dead_ decide
 * whether a transfer stalls or gets no answer. Fault settings inject hangs, failures, short data
 * and damaged wrappers at chosen command numbers.
 */
#include "sim/devices/usb_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace sim {
namespace {

constexpr std::uint32_t kCbwSignature = 0x43425355; // "USBC"
constexpr std::uint32_t kCswSignature = 0x53425355; // "USBS"
constexpr std::uint32_t kCbwLength = 31;
constexpr std::uint32_t kCswLength = 13;

// SCSI operation codes.
constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kRequestSense = 0x03;
constexpr std::uint8_t kInquiry = 0x12;
constexpr std::uint8_t kModeSense6 = 0x1A;
constexpr std::uint8_t kStartStopUnit = 0x1B;
constexpr std::uint8_t kPreventAllow = 0x1E;
constexpr std::uint8_t kReadCapacity10 = 0x25;
constexpr std::uint8_t kRead10 = 0x28;
constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kSynchronizeCache10 = 0x35;

// Sense keys.
constexpr std::uint8_t kNotReady = 0x02;
constexpr std::uint8_t kMediumError = 0x03;
constexpr std::uint8_t kIllegalRequest = 0x05;
constexpr std::uint8_t kDataProtect = 0x07;

// Sent as stored for GetDescriptor, cut to the host's requested length.
constexpr std::uint8_t kDeviceDescriptor[18] = {
    18, kUsbDescriptorDevice, 0x00, 0x02, 0, 0, 0, 64, 0x09, 0x12, 0x51, 0x75, 0x00, 0x01, 0, 0, 0, 1};
// Returned the same way. The two endpoint entries take their numbers from kBulkInEndpoint and
// kBulkOutEndpoint, with the in endpoint's top bit set.
constexpr std::uint8_t kConfigurationDescriptor[32] = {9,
                                                       kUsbDescriptorConfiguration,
                                                       32,
                                                       0,
                                                       1,
                                                       1,
                                                       0,
                                                       0x80,
                                                       50, // configuration 1
                                                       9,
                                                       kUsbDescriptorInterface,
                                                       0,
                                                       0,
                                                       2,
                                                       0x08,
                                                       0x06,
                                                       0x50,
                                                       0, // mass storage, Bulk-Only
                                                       7,
                                                       kUsbDescriptorEndpoint,
                                                       0x80 | UsbDrive::kBulkInEndpoint,
                                                       2,
                                                       0x00,
                                                       0x02,
                                                       0, // bulk in, 512
                                                       7,
                                                       kUsbDescriptorEndpoint,
                                                       UsbDrive::kBulkOutEndpoint,
                                                       2,
                                                       0x00,
                                                       0x02,
                                                       0}; // bulk out, 512

// The little-endian helpers serve the wrappers; the big-endian ones serve the SCSI command blocks
// and the READ CAPACITY data.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void put_be32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// With the default time of zero, the transfer costs only bus time.
UsbReply ack(std::uint32_t actual, Nanos time = 0) {
    return UsbReply{UsbHandshake::Ack, actual, time};
}
constexpr UsbReply kStall{UsbHandshake::Stall, 0, 0};
constexpr UsbReply kNoAnswer{UsbHandshake::NoAnswer, 0, 0};

} // namespace

bool UsbDrive::open(const std::string& image) {
    // Any image already open is closed first, so a failed open leaves the drive with no medium.
    close();
    const int fd = ::open(image.c_str(), O_RDWR);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // The image must hold a whole number of sectors, at least one, and no more than a 32-bit
    // sector count.
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kSectorSize) ||
        st.st_size % kSectorSize != 0 || st.st_size / kSectorSize > 0xFFFFFFFFll) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    image_ = image;
    sector_count_ = static_cast<std::uint32_t>(st.st_size / kSectorSize);
    // writes_ counts whole sectors received since this open; pull_at_write is compared with it.
    writes_ = 0;
    return true;
}

void UsbDrive::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    image_.clear();
    sector_count_ = 0;
}

void UsbDrive::stop_answering_from_next_command(Phase phase) {
    faults_.stop_phase = phase;
    // stop_at_command is one past the commands received so far, so the next command is the first
    // one hit in the chosen phase. dead_in holds for that command and every later one.
    faults_.stop_at_command = counters_.commands + 1;
}

void UsbDrive::bus_reset() {
    address_ = 0;
    configuration_ = 0;
    halt_in_ = false;
    halt_out_ = false;
    needs_reset_ = false;
    enumeration_counted_ = false;
    enumeration_failing_ = false;
    state_ = State::Command;
}

void UsbDrive::power_up() {
    // All counters start again except the power-up count. The sense data and the stopped state are
    // cleared, and powered_at_ starts the not_ready_for window.
    const std::uint64_t ups = counters_.power_ups + 1;
    counters_ = {};
    counters_.power_ups = ups;
    powered_at_ = clock().now();
    dead_ = false;
    stopped_ = false;
    std::memset(sense_, 0, sizeof(sense_));
    bus_reset();
}

bool UsbDrive::dead_in(Phase phase) const {
    return faults_.stop_phase == phase && faults_.stop_at_command != 0 &&
           command_index_ >= faults_.stop_at_command;
}

bool UsbDrive::halted(std::uint8_t endpoint) const {
    return endpoint == kBulkInEndpoint ? halt_in_ : halt_out_;
}

void UsbDrive::halt(std::uint8_t endpoint) {
    (endpoint == kBulkInEndpoint ? halt_in_ : halt_out_) = true;
}

UsbReply UsbDrive::control(const UsbSetup& setup, std::uint8_t* data) {
    if (dead_) {
        return kNoAnswer;
    }
    // Bits 5 and 6 of the request type select standard (0) or class (0x20) requests; any other
    // type stalls.
    const std::uint8_t type = setup.request_type & 0x60u;
    if (type == 0x20u) {                                           // class requests to the interface
        // The reset returns to Command and lifts needs_reset_, so a later ClearFeature really
        // clears the halts. The halt flags themselves stay set until then.
        if (setup.request == 0xFF && setup.request_type == 0x21) { // Bulk-Only mass storage reset
            ++counters_.bot_resets;
            state_ = State::Command;
            needs_reset_ = false;
            return ack(0);
        }
        // There is a single LUN, so the answer is 0.
        if (setup.request == 0xFE && setup.request_type == 0xA1 && setup.length >= 1) { // Get Max LUN
            data[0] = 0;
            return ack(1);
        }
        return kStall;
    }
    if (type != 0) {
        return kStall;
    }
    return standard_request(setup, data);
}

UsbReply UsbDrive::standard_request(const UsbSetup& setup, std::uint8_t* data) {
    const std::uint8_t recipient = setup.request_type & 0x1Fu;
    switch (setup.request) {
    case kUsbRequestGetDescriptor: {
        // Each enumeration is counted once per bus reset, at its first GetDescriptor. With
        // failed_enumerations at 2, enumerations 0 and 1 get no answer and the third one works;
        // with enumeration_fails set, none of them answer.
        if (!enumeration_counted_) {
            enumeration_counted_ = true;
            enumeration_failing_ = counters_.enumerations < faults_.failed_enumerations;
            ++counters_.enumerations;
        }
        if (faults_.enumeration_fails || enumeration_failing_) {
            return kNoAnswer;
        }
        const std::uint8_t kind = static_cast<std::uint8_t>(setup.value >> 8);
        const std::uint8_t* source = kind == kUsbDescriptorDevice          ? kDeviceDescriptor
                                     : kind == kUsbDescriptorConfiguration ? kConfigurationDescriptor
                                                                           : nullptr;
        const std::uint32_t size = kind == kUsbDescriptorDevice          ? sizeof(kDeviceDescriptor)
                                   : kind == kUsbDescriptorConfiguration ? sizeof(kConfigurationDescriptor)
                                                                         : 0;
        if (source == nullptr) {
            return kStall;
        }
        // For example, a request for 9 bytes of the configuration gets its first 9 bytes.
        const std::uint32_t n = setup.length < size ? setup.length : size;
        std::memcpy(data, source, n);
        return ack(n);
    }
    case kUsbRequestSetAddress:
        address_ = static_cast<std::uint8_t>(setup.value & 0x7Fu);
        return ack(0);
    case kUsbRequestSetConfiguration:
        // Any nonzero configuration enables the bulk endpoints; with zero, they stall.
        configuration_ = static_cast<std::uint8_t>(setup.value);
        return ack(0);
    case kUsbRequestGetStatus:
        if (setup.length < 2) {
            return kStall;
        }
        data[0] = 0;
        data[1] = 0;
        if (recipient == 2) {
            data[0] = halted(static_cast<std::uint8_t>(setup.index & 0x0Fu)) ? 1 : 0;
        }
        return ack(2);
    case kUsbRequestClearFeature:
        // While needs_reset_ holds (after an invalid command wrapper), ClearFeature leaves the
        // halt set until a mass storage reset. The request is counted either way.
        if (recipient == 2 && setup.value == kUsbFeatureEndpointHalt) {
            const std::uint8_t endpoint = static_cast<std::uint8_t>(setup.index & 0x0Fu);
            if (endpoint == kBulkInEndpoint) {
                halt_in_ = needs_reset_;
            } else if (endpoint == kBulkOutEndpoint) {
                halt_out_ = needs_reset_;
            }
            ++counters_.halts_cleared;
            return ack(0);
        }
        return kStall;
    default:
        return kStall;
    }
}

UsbReply UsbDrive::bulk_out(std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length) {
    // Before configuration, or on another endpoint, the transfer stalls; once dead_ is set,
    // nothing answers.
    if (dead_ || endpoint != kBulkOutEndpoint || configuration_ == 0) {
        return dead_ ? kNoAnswer : kStall;
    }
    // command_index_ is the number this command will carry if valid. It is checked against the
    // stop fault before the wrapper is parsed.
    if (state_ == State::Command && !halt_out_) {
        command_index_ = counters_.commands + 1;
        if (dead_in(Phase::Command)) {
            dead_ = true;
            return kNoAnswer;
        }
        // An invalid wrapper is still acknowledged. Both endpoints then halt, and needs_reset_
        // keeps them halted until a mass storage reset.
        if (!command_block(data, length)) {
            halt_in_ = true;
            halt_out_ = true;
            needs_reset_ = true;
            return ack(length);
        }
        return ack(length, timing_.command_latency);
    }
    // A halted OUT endpoint stalls everything, including a wrapper sent in Command.
    if (halt_out_) {
        return kStall;
    }
    // OUT data outside a DataOut phase stalls, for example data sent for a READ command.
    if (state_ != State::DataOut) {
        return kStall;
    }
    if (dead_in(Phase::Data)) {
        dead_ = true;
        return kNoAnswer;
    }
    // Sector data goes to the medium as whole sectors arrive; bytes past the drive's limit are
    // taken and dropped.
    std::uint32_t taken = 0;
    while (taken < length) {
        // chunk_limit is what the command still moves. Past it, or for a command that is not a
        // sector command, n stays the whole rest and the bytes are only counted.
        const std::uint32_t chunk_limit = data_limit_ > data_done_ ? data_limit_ - data_done_ : 0;
        std::uint32_t n = length - taken;
        if (rw_command_ && chunk_limit > 0) {
            const std::uint32_t room = kSectorSize - partial_fill_;
            // Each pass takes at most the room left in the sector buffer and what the command
            // still moves. With kSectorSize - 12 bytes buffered and 100 arriving, 12 complete and
            // write the sector, and the next pass buffers 88.
            n = n < room ? n : room;
            n = n < chunk_limit ? n : chunk_limit;
            std::memcpy(partial_ + partial_fill_, data + taken, n);
            partial_fill_ += n;
            if (partial_fill_ == kSectorSize) {
                ++writes_;
                // At the chosen sector count the drive goes dead before writing that sector, and
                // on_pulled_ is told.
                if (faults_.pull_at_write != 0 && writes_ == faults_.pull_at_write) {
                    dead_ = true;
                    if (on_pulled_) {
                        on_pulled_();
                    }
                    return kNoAnswer;
                }
                // A failed write sets medium-error sense and status 1, but the transfer goes on
                // and later sectors are still written.
                if (!write_sectors(rw_lba_, 1, partial_)) {
                    fail(kMediumError, 0x0C, 0x00);
                }
                ++rw_lba_;
                partial_fill_ = 0;
            }
        }
        taken += n;
        data_done_ += n;
    }
    // The data phase ends when the host's whole expected length has arrived, not the command's own
    // length.
    if (data_done_ >= host_length_) {
        state_ = State::Status;
    }
    // Device time grows with every byte acknowledged, dropped ones included.
    return ack(length, timing_.write_ns_per_byte * length);
}

UsbReply UsbDrive::bulk_in(std::uint8_t endpoint, std::uint8_t* data, std::uint32_t length) {
    if (dead_ || endpoint != kBulkInEndpoint || configuration_ == 0) {
        return dead_ ? kNoAnswer : kStall;
    }
    if (halt_in_) {
        return kStall;
    }
    if (state_ == State::DataIn) {
        if (dead_in(Phase::Data)) {
            dead_ = true;
            return kNoAnswer;
        }
        // Only the first IN transfer of a data phase adds command_latency.
        const bool first = data_done_ == 0;
        // In DataIn, data_done_ never passes data_limit_, because n is at most left, so this
        // subtraction does not wrap.
        const std::uint32_t left = data_limit_ - data_done_;
        const std::uint32_t n = length < left ? length : left;
        Nanos time = first ? timing_.command_latency : 0;
        if (rw_command_) {
            // Whole sectors are read; a piece may end inside one.
            std::uint32_t done = 0;
            while (done < n) {
                const std::uint32_t offset = data_done_ % kSectorSize;
                // A sector is read into partial_ when the transfer reaches its start. If the read
                // fails, zeros are sent for that sector.
                if (offset == 0 && !read_sectors(rw_lba_, 1, partial_)) {
                    std::memset(partial_, 0, sizeof(partial_));
                }
                // For example, 100 bytes starting 40 bytes before a sector's end copy 40 bytes,
                // move rw_lba_ on, read the next sector and copy 60.
                const std::uint32_t m = (kSectorSize - offset) < (n - done) ? kSectorSize - offset : n - done;
                std::memcpy(data + done, partial_ + offset, m);
                done += m;
                data_done_ += m;
                if (data_done_ % kSectorSize == 0) {
                    ++rw_lba_;
                }
            }
            time += timing_.read_ns_per_byte * n;
        } else {
            std::memcpy(data, response_ + data_done_, n);
            data_done_ += n;
        }
        if (data_done_ >= data_limit_) {
            // A short packet ends the data; without one, the endpoint halts before the status.
            if (n == length && data_limit_ < host_length_) {
                halt_in_ = true;
            }
            state_ = State::Status;
        }
        return ack(n, time);
    }
    if (state_ == State::Status) {
        if (dead_in(Phase::Status)) {
            dead_ = true;
            return kNoAnswer;
        }
        // A status read into fewer than 13 bytes stalls and stays in Status.
        if (length < kCswLength) {
            return kStall;
        }
        build_csw(data);
        state_ = State::Command;
        // The Length fault sends the wrapper one byte short, only for the command it is set for.
        const bool short_wrapper =
            faults_.damage_at_command == command_index_ && faults_.csw_damage == CswDamage::Length;
        return ack(short_wrapper ? kCswLength - 1 : kCswLength, timing_.status_latency);
    }
    // This also covers IN requests made in the Command or DataOut state.
    return kNoAnswer; // nothing to send: the endpoint NAKs
}

void UsbDrive::build_csw(std::uint8_t* out) const {
    std::uint32_t signature = kCswSignature;
    std::uint32_t tag = tag_;
    std::uint32_t residue = residue_;
    std::uint8_t status = status_;
    // Damage applies only to the command whose number matches damage_at_command, and only to the
    // chosen field, each set to a value that cannot match.
    if (faults_.damage_at_command == command_index_) {
        switch (faults_.csw_damage) {
        case CswDamage::Signature:
            signature = 0x12345678;
            break;
        case CswDamage::Tag:
            tag = tag_ + 1;
            break;
        case CswDamage::Residue:
            residue = host_length_ + 1;
            break;
        case CswDamage::Status:
            status = 3;
            break;
        default:
            break;
        }
    }
    put_le32(out, signature);
    put_le32(out + 4, tag);
    put_le32(out + 8, residue);
    out[12] = status;
}

bool UsbDrive::command_block(const std::uint8_t* cbw, std::uint32_t length) {
    // A wrapper is valid only with exactly 31 bytes, the signature, a command block length of 1 to
    // 16, and zero in the low nibble of byte 13.
    if (length != kCbwLength || le32(cbw) != kCbwSignature || cbw[14] == 0 || cbw[14] > 16 ||
        (cbw[13] & 0x0Fu) != 0) {
        return false;
    }
    ++counters_.commands;
    tag_ = le32(cbw + 4);
    host_length_ = le32(cbw + 8);
    cb_length_ = cbw[14];
    std::memset(cb_, 0, sizeof(cb_));
    // Block bytes past cb_length_ are zeroed, so execute reads them as zero.
    std::memcpy(cb_, cbw + 15, cb_length_);
    counters_.last_command = cb_[0];
    if (on_command_) {
        on_command_(cb_[0]);
    }
    const bool host_in = (cbw[12] & 0x80u) != 0;
    status_ = 0;
    residue_ = 0;
    data_done_ = 0;
    data_limit_ = 0;
    response_length_ = 0;
    rw_command_ = false;
    partial_fill_ = 0;
    bool device_in = true;
    execute(device_in);
    // The injected failure applies only to a command that succeeded. It sets medium-error sense,
    // then replaces status 1 with fail_status.
    if (status_ == 0 && faults_.fail_at_command == command_index_) {
        fail(kMediumError, 0x11, 0x00);
        status_ = faults_.fail_status;
    }
    if (status_ == 0 && faults_.short_at_command == command_index_ && data_limit_ > 0) {
        // The short fault halves the data, and for sector commands it rounds down to whole
        // sectors: 3 sectors become 1, and 1 sector becomes none.
        data_limit_ = rw_command_ ? (data_limit_ / 2 / kSectorSize) * kSectorSize : data_limit_ / 2;
    }
    if (status_ == 0 && host_length_ > 0 && device_in != host_in && data_limit_ > 0) {
        status_ = 2; // the host and the device disagree on the direction
    }
    // A command that fails moves no data.
    if (status_ != 0) {
        data_limit_ = 0;
    }
    // With no expected data, the command goes straight to Status. An IN command with nothing to
    // send halts the IN endpoint first, and a failed OUT command halts OUT so the host stops
    // sending.
    if (host_length_ == 0) {
        if (data_limit_ > 0) {
            status_ = 2; // the device has data the host does not expect
        }
        state_ = State::Status;
    } else if (host_in) {
        if (data_limit_ == 0) {
            halt_in_ = true;
            state_ = State::Status;
        } else {
            state_ = State::DataIn;
        }
    } else {
        if (status_ != 0) {
            halt_out_ = true;
            state_ = State::Status;
        } else {
            state_ = State::DataOut;
        }
    }
    // Residue is what the host expected but the device does not move. An INQUIRY with 255 bytes
    // expected moves 36, which gives 219.
    residue_ = host_length_ > data_limit_ ? host_length_ - data_limit_ : 0;
    if (status_ == 0) {
        // Success clears the sense data, so REQUEST SENSE reports a failure only if it is the next
        // command.
        std::memset(sense_, 0, sizeof(sense_));
    } else {
        ++counters_.failed_commands;
    }
    return true;
}

void UsbDrive::fail(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
    status_ = 1;
    sense_[0] = key;
    sense_[1] = asc;
    sense_[2] = ascq;
}

void UsbDrive::execute(bool& data_in) {
    // Ready needs an open image, no stop from START STOP UNIT, and the not_ready_for time since
    // power-up to have passed.
    const bool ready = fd_ >= 0 && !stopped_ && clock().now() >= powered_at_ + faults_.not_ready_for;
    const std::uint8_t op = cb_[0];
    data_in = true;
    // respond caps the data at the host's expected length, while response_length_ keeps the full
    // size.
    auto respond = [this](std::uint32_t n) {
        response_length_ = n;
        data_limit_ = n < host_length_ ? n : host_length_;
    };
    switch (op) {
    case kTestUnitReady:
        if (!ready) {
            // One code pair marks no image or a stopped unit; the other marks the wait after
            // power-up.
            fail(kNotReady, fd_ < 0 || stopped_ ? 0x3A : 0x04, fd_ < 0 || stopped_ ? 0x00 : 0x01);
        }
        return;
    case kRequestSense: {
        std::memset(response_, 0, 18);
        response_[0] = 0x70;
        response_[2] = sense_[0];
        response_[7] = 10;
        response_[12] = sense_[1];
        response_[13] = sense_[2];
        // Reading the sense data clears it.
        std::memset(sense_, 0, sizeof(sense_));
        respond(18);
        return;
    }
    case kInquiry: {
        std::memset(response_, 0, 36);
        response_[1] = 0x80; // removable
        response_[2] = 0x04;
        response_[3] = 0x02;
        response_[4] = 31;
        std::memcpy(response_ + 8, "TLQSIM  USB DRIVE       1.00", 28);
        respond(36);
        return;
    }
    case kModeSense6:
        std::memset(response_, 0, 4);
        response_[0] = 3;
        response_[2] = faults_.write_protected ? 0x80 : 0x00;
        respond(4);
        return;
    case kStartStopUnit:
        // A clear bit 0 in byte 4 stops the unit and a set bit starts it. A stopped unit fails the
        // readiness checks until it is started again.
        stopped_ = (cb_[4] & 0x01u) == 0;
        return;
    case kPreventAllow:
    case kSynchronizeCache10:
        return;
    case kReadCapacity10:
        if (!ready) {
            fail(kNotReady, 0x04, 0x01);
            return;
        }
        // This is the last sector number, not the count, followed by the sector size.
        put_be32(response_, sector_count_ - 1);
        put_be32(response_ + 4, kSectorSize);
        respond(8);
        return;
    case kRead10:
    case kWrite10: {
        data_in = op == kRead10;
        const std::uint32_t lba = be32(cb_ + 2);
        // A count of zero passes every check and moves no data.
        const std::uint32_t count = std::uint32_t{cb_[7]} << 8 | cb_[8];
        if (!ready) {
            fail(kNotReady, 0x04, 0x01);
            return;
        }
        // The check compares count with sector_count_ - lba, so it cannot overflow. With 100
        // sectors, lba 98 and count 3, it fails.
        if (lba >= sector_count_ || count > sector_count_ - lba) {
            fail(kIllegalRequest, 0x21, 0x00);
            return;
        }
        if (op == kWrite10 && faults_.write_protected) {
            fail(kDataProtect, 0x27, 0x00);
            return;
        }
        const std::uint64_t bytes = std::uint64_t{count} * kSectorSize;
        // A host length above the sector bytes is accepted and leaves a residue. A host length
        // below it gives status 2 and no data.
        if (bytes > host_length_) {
            status_ = 2; // the host expects less than the command moves
            return;
        }
        rw_command_ = true;
        rw_lba_ = lba;
        data_limit_ = static_cast<std::uint32_t>(bytes);
        return;
    }
    default:
        fail(kIllegalRequest, 0x20, 0x00);
        return;
    }
}

bool UsbDrive::read_sectors(std::uint32_t lba, std::uint32_t count, std::uint8_t* out) {
    // The sector number is widened to off_t before it is multiplied. A short transfer counts as a
    // failure, and the sector counters are not advanced.
    const std::size_t bytes = std::size_t{count} * kSectorSize;
    if (fd_ < 0 ||
        pread(fd_, out, bytes, static_cast<off_t>(lba) * kSectorSize) != static_cast<ssize_t>(bytes)) {
        return false;
    }
    counters_.sectors_read += count;
    return true;
}

bool UsbDrive::write_sectors(std::uint32_t lba, std::uint32_t count, const std::uint8_t* in) {
    const std::size_t bytes = std::size_t{count} * kSectorSize;
    if (fd_ < 0 ||
        pwrite(fd_, in, bytes, static_cast<off_t>(lba) * kSectorSize) != static_cast<ssize_t>(bytes)) {
        return false;
    }
    counters_.sectors_written += count;
    return true;
}

} // namespace sim
