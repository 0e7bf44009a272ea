#!/usr/bin/env python3
"""Writes the seed corpus of the update image fuzz target: flags, the failing QSPI operation, QSPI
busy reads, 4 bytes XORed onto the file size in the directory, 256 bytes XORed onto the header,
then bytes XORed onto the payload. The drive's images are valid as made (UPDATE.IMX without a
sound image, SOUND.IMX with 64 KiB of it)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "update_image_fuzz")

WITH_SOUND, SENSOR_HUNG, VUNE, CRC_UNIT_FAILS, FIX_HEADER_CRC = 1, 2, 4, 8, 16
VERSION, MASK, MAIN, IO, AUDIO, AUDIO_CRC, CRC = 128, 132, 136, 144, 152, 156, 252


def header_change(*fields):
    """XOR bytes that change header words: (offset, old, new)."""
    h = bytearray(256)
    for offset, old, new in fields:
        for i, (a, b) in enumerate(zip(struct.pack("<I", old), struct.pack("<I", new))):
            h[offset + i] ^= a ^ b
    return bytes(h)


def seed(flags=0, failing=0, busy=0, size_delta=0, header=bytes(256), payload=b""):
    return bytes([flags, failing, busy]) + struct.pack("<I", size_delta) + header + payload


SEEDS = {
    "valid": seed(),
    "valid_with_sound": seed(WITH_SOUND),
    "valid_busy_flash": seed(busy=3),
    "vune_unit_refuses": seed(VUNE),
    "vune_image_on_vune": seed(VUNE | FIX_HEADER_CRC, header=header_change((MASK, 1, 3))),
    "no_machine_bits": seed(FIX_HEADER_CRC, header=header_change((MASK, 1, 0))),
    "sensor_hung": seed(SENSOR_HUNG),
    "crc_unit_fails": seed(CRC_UNIT_FAILS),
    "header_crc_broken": seed(header=header_change((CRC, 0, 1))),
    "title_changed_crc_fixed": seed(FIX_HEADER_CRC, header=b"X" * 16 + bytes(240)),
    "version_2": seed(FIX_HEADER_CRC, header=header_change((VERSION, 1, 2))),
    "main_length_short": seed(FIX_HEADER_CRC, header=header_change((MAIN, 0x400000, 0x3FFC00))),
    "io_code": seed(FIX_HEADER_CRC, header=header_change((IO, 0, 1024))),
    "audio_crc_without_sound": seed(FIX_HEADER_CRC, header=header_change((AUDIO_CRC, 0, 1))),
    "audio_length_odd": seed(WITH_SOUND | FIX_HEADER_CRC, header=header_change((AUDIO, 65536, 65000))),
    "audio_length_beyond_file": seed(WITH_SOUND | FIX_HEADER_CRC, header=header_change((AUDIO, 65536, 66560))),
    "audio_length_at_limit": seed(WITH_SOUND | FIX_HEADER_CRC, header=header_change((AUDIO, 65536, 0x480000))),
    "size_one_more": seed(size_delta=(0x400100 ^ 0x400101)),
    "size_one_sector_less": seed(size_delta=(0x400100 ^ 0x3FFF00)),
    "size_huge": seed(size_delta=0x7F000000),
    "code_byte_changed": seed(payload=b"\x01"),
    "code_end_changed": seed(payload=bytes(0x3FF) + b"\x80"),
    "qspi_first_erase_fails": seed(failing=1, busy=1),
    "qspi_program_fails": seed(failing=20),
    "qspi_late_program_fails": seed(WITH_SOUND, failing=250),
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
