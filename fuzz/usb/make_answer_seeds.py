#!/usr/bin/env python3
"""Writes the seed corpus of the drive answers fuzz target: one plan byte per transfer of the USB
host stack (kind in bits 0-2: 0 as the drive answers, 3 stall, 4 no answer, 5 at most the next
byte's count of bytes, 6 the first (bits 3-7) bytes XORed with the next bytes, 7 the drive pulled).

The transfers of a drive that answers as it should: 1 device descriptor (8 bytes), 2 address,
3 device descriptor, 4 configuration (9 bytes), 5 configuration (whole), 6 configuration set,
7 Get Max LUN, then commands of three transfers each (command, data, status; TEST UNIT READY has
no data): 8-9 TEST UNIT READY, 10-12 READ CAPACITY, 13-15 READ(10) of the boot sector, ..."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "usb_drive_answers_fuzz")

AS_IS, STALL, NO_ANSWER, SHORT, CHANGED, PULLED = 0, 3, 4, 5, 6, 7


def at(transfer, *plan):
    """The plan of transfer `transfer` (from 1), every earlier one as the drive answers."""
    return bytes(transfer - 1) + bytes(plan)


def changed(transfer, xor):
    return at(transfer, CHANGED | len(xor) << 3, *xor)


def csw(offset, value):
    xor = bytearray(13)
    xor[offset] = value
    return bytes(xor)


SEEDS = {
    "as_the_drive_answers": b"",
    "descriptor_stalls": at(1, STALL),
    "enumeration_silent": at(1, NO_ANSWER, NO_ANSWER, NO_ANSWER),
    "device_descriptor_short": at(3, SHORT, 4),
    "configuration_short": at(5, SHORT, 12),
    "total_length_changed": changed(4, b"\x00\x00\x40"),
    "descriptor_length_zero": changed(5, b"\x09"),
    "interface_class_changed": changed(5, bytes(14) + b"\x01"),
    "endpoint_direction_changed": changed(5, bytes(20) + b"\x80"),
    "max_lun_stalls": at(7, STALL),
    "max_lun_large": changed(7, b"\xff"),
    "unit_not_ready_with_sense": changed(9, csw(12, 1)),
    "unit_phase_error": changed(9, csw(12, 2)),
    "status_tag_wrong": changed(9, csw(4, 1)),
    "status_signature_wrong": changed(9, csw(0, 0x20)),
    "status_residue_too_large": changed(9, csw(11, 0x80)),
    "status_short": at(9, SHORT, 12),
    "status_never_comes": at(9, NO_ANSWER),
    "status_stalls_twice": at(9, STALL, STALL),
    "command_stalls": at(8, STALL),
    "command_never_taken": at(8, NO_ANSWER),
    "capacity_4096_byte_sectors": changed(11, b"\x00\x00\x00\x00\x00\x00\x12"),
    "capacity_last_block_max": changed(11, b"\xff\xff\xf0\x00"),
    "capacity_short": at(11, SHORT, 4),
    "capacity_failed": changed(12, csw(12, 1)),
    "boot_sector_changed": changed(14, b"\xff" * 16),
    "boot_sector_short": at(14, SHORT, 100),
    "read_status_residue": changed(15, csw(8, 0x10)),
    "pulled_while_mounting": at(13, PULLED),
    "pulled_during_data": at(20, PULLED),
    "write_status_failed": at(60) + changed(1, csw(12, 1)),
    "stall_storm": bytes([STALL]) * 40,
    "silence_storm": bytes([NO_ANSWER]) * 40,
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
