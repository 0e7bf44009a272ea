// A USB flash drive: a mass-storage device speaking the Bulk-Only transport (command block,
// optional data, status) with the SCSI block commands, over an image file of 512-byte sectors
// (a FAT image made with mkfs.fat, for example).
//
// The drive enumerates with one interface (class 8, subclass 6, protocol 0x50) and two bulk
// endpoints, answers the standard and class requests a host uses (descriptors, address,
// configuration, endpoint status and halt, Get Max LUN, Bulk-Only reset) and the commands TEST
// UNIT READY, REQUEST SENSE, INQUIRY, READ CAPACITY(10), READ(10), WRITE(10), START STOP UNIT,
// MODE SENSE(6), PREVENT ALLOW MEDIUM REMOVAL and SYNCHRONIZE CACHE. A failed command ends with
// status 1 and sense data, and halts the data endpoint the host expected to use, as the
// transport's rules ask.
//
// Times come from a simple throughput model: a command latency, then reads and writes at their
// own rates. Faults: the drive stops answering for good in a chosen phase from a chosen command
// on (until its power goes); a chosen command fails, ends in a phase error, moves only part of
// its data, or gets a damaged status wrapper; enumeration that never completes, or that fails a
// number of times first; a unit that is not ready for a while after power-up (its volume opens
// late); write protection; the drive pulled at its k-th sector write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/core/virtual_clock.h"
#include "sim/devices/usb_device.h"

namespace sim {

class UsbDrive : public UsbDevice {
  public:
    static constexpr std::uint32_t kSectorSize = 512;
    static constexpr std::uint8_t kBulkInEndpoint = 1;  // address 0x81
    static constexpr std::uint8_t kBulkOutEndpoint = 2; // address 0x02
    static constexpr std::uint16_t kMaxPacket = 512;

    enum class Phase : std::uint8_t { None, Command, Data, Status };
    enum class CswDamage : std::uint8_t { None, Length, Signature, Tag, Residue, Status };

    struct Faults {
        // The drive stops answering in `stop_phase` at command `stop_at_command` (counted from 1
        // since power-up; 0 = never) and answers nothing more until its power goes.
        Phase stop_phase = Phase::None;
        std::uint64_t stop_at_command = 0;
        // Command `fail_at_command` ends with CSW status `fail_status` (1 failed, 2 phase error).
        std::uint64_t fail_at_command = 0;
        std::uint8_t fail_status = 1;
        // Command `short_at_command` moves only half of its data and reports the residue.
        std::uint64_t short_at_command = 0;
        // Command `damage_at_command` gets a status wrapper damaged as `csw_damage` says.
        std::uint64_t damage_at_command = 0;
        CswDamage csw_damage = CswDamage::None;
        bool enumeration_fails = false; // descriptor requests are never answered
        // The first this-many enumerations after power-up (each begins with a bus reset) get no
        // answer to their descriptor requests; later ones succeed.
        std::uint32_t failed_enumerations = 0;
        Nanos not_ready_for = 0; // TEST UNIT READY fails this long after power-up
        bool write_protected = false;
        std::uint64_t pull_at_write = 0; // the drive is pulled at this sector write (from 1)
    };

    struct Timing {
        Nanos command_latency = 150 * kMicrosecond;
        Nanos read_ns_per_byte = 40;   // 25 MB/s
        Nanos write_ns_per_byte = 100; // 10 MB/s
        Nanos status_latency = 20 * kMicrosecond;
    };

    struct Counters {
        std::uint64_t commands = 0; // command blocks taken since power-up
        std::uint64_t sectors_read = 0;
        std::uint64_t sectors_written = 0;
        std::uint64_t failed_commands = 0;
        std::uint64_t bot_resets = 0;
        std::uint64_t halts_cleared = 0;
        std::uint64_t power_ups = 0;
        std::uint64_t enumerations = 0;    // first descriptor requests after a bus reset
        std::uint64_t last_command = 0xFF; // SCSI operation code of the last command block
    };

    UsbDrive() = default;
    UsbDrive(const UsbDrive&) = delete;
    UsbDrive& operator=(const UsbDrive&) = delete;
    ~UsbDrive() override { close(); }

    // The drive's medium: an image file whose size is a multiple of 512 bytes.
    bool open(const std::string& image);
    void close();
    bool is_open() const { return fd_ >= 0; }
    const std::string& image() const { return image_; }
    std::uint32_t sector_count() const { return sector_count_; }

    Faults& faults() { return faults_; }
    Timing& timing() { return timing_; }
    const Counters& counters() const { return counters_; }
    // Makes the drive stop answering in `phase` from its next command on.
    void stop_answering_from_next_command(Phase phase);
    // Called when the drive pulls itself out (the pull_at_write fault); the board unplugs it.
    std::function<void()>& on_pulled() { return on_pulled_; }
    // Called with the operation code of each command block the drive takes (tests use it to act
    // at a chosen point of a file-system operation).
    std::function<void(std::uint8_t opcode)>& on_command() { return on_command_; }

    // ----- UsbDevice -----
    void bus_reset() override;
    void power_up() override;
    UsbReply control(const UsbSetup& setup, std::uint8_t* data) override;
    UsbReply bulk_out(std::uint8_t endpoint, const std::uint8_t* data, std::uint32_t length) override;
    UsbReply bulk_in(std::uint8_t endpoint, std::uint8_t* data, std::uint32_t length) override;

  private:
    enum class State : std::uint8_t { Command, DataIn, DataOut, Status };

    UsbReply standard_request(const UsbSetup& setup, std::uint8_t* data);
    bool command_block(const std::uint8_t* cbw, std::uint32_t length);
    void execute(bool& data_in_expected);
    void fail(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq);
    bool halted(std::uint8_t endpoint) const;
    void halt(std::uint8_t endpoint);
    bool dead_in(Phase phase) const;
    bool read_sectors(std::uint32_t lba, std::uint32_t count, std::uint8_t* out);
    bool write_sectors(std::uint32_t lba, std::uint32_t count, const std::uint8_t* in);
    void build_csw(std::uint8_t* out) const;

    int fd_ = -1;
    std::string image_;
    std::uint32_t sector_count_ = 0;
    Faults faults_;
    Timing timing_;
    Counters counters_;
    std::function<void()> on_pulled_;
    std::function<void(std::uint8_t)> on_command_;

    // Device state since power-up.
    Nanos powered_at_ = 0;
    bool dead_ = false;
    bool stopped_ = false; // START STOP UNIT with stop
    std::uint8_t address_ = 0;
    std::uint8_t configuration_ = 0;
    bool halt_in_ = false;
    bool halt_out_ = false;
    bool needs_reset_ = false;         // an invalid command block halts both endpoints until a reset
    bool enumeration_counted_ = false; // a descriptor was asked for since the last bus reset
    bool enumeration_failing_ = false;

    // The command in progress.
    State state_ = State::Command;
    std::uint32_t tag_ = 0;
    std::uint32_t host_length_ = 0; // data length the host announced
    std::uint8_t cb_[16] = {};
    std::uint8_t cb_length_ = 0;
    std::uint64_t command_index_ = 0;
    std::uint32_t residue_ = 0;
    std::uint8_t status_ = 0;
    std::uint8_t response_[256] = {};
    std::uint32_t response_length_ = 0;
    std::uint32_t data_done_ = 0;  // data bytes moved so far
    std::uint32_t data_limit_ = 0; // data bytes the drive will move
    std::uint32_t rw_lba_ = 0;     // READ(10)/WRITE(10) position
    bool rw_command_ = false;      // the data phase is a sector transfer
    std::uint8_t sense_[3] = {};   // key, ASC, ASCQ of the last failure
    std::uint8_t partial_[kSectorSize] = {};
    std::uint32_t partial_fill_ = 0;
    std::uint64_t writes_ = 0;
};

} // namespace sim
