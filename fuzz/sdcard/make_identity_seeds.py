#!/usr/bin/env python3
"""Writes the seed corpus of the card identity fuzz target: a card byte, the CID response as the
controller's four response registers hold it, the capacity in sectors, then bytes XORed onto
sector 0."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "sd_identity_fuzz")

NONE, SD, EMMC = 0, 1, 2
BLANK_FF, FORMAT = 4, 8


def cid(mid=0x03, oem=b"SD", name=b"SC16G", rev=0x80, serial=0x01020304, year=2019, month=6):
    """The 15 register bytes in card order (the CRC-7 byte is the driver's)."""
    y = year - 2000
    return bytes([mid]) + oem + name + bytes([rev]) + struct.pack(">I", serial) + bytes([y >> 4, (y & 15) << 4 | month])


def response(card_order):
    """Response byte k is register byte 14 - k; four little-endian words."""
    regs = bytes(card_order[14 - k] for k in range(15)) + b"\x00"
    return regs


def seed(card, register, sectors, sector0=b""):
    return bytes([card]) + response(register) + struct.pack("<I", sectors) + sector0


FAT_BOOT = bytes([0xEB, 0x58, 0x90]) + b"MSDOS5.0" + bytes(499) + b"\x55\xaa"
SEEDS = {
    "sandisk_16g_blank": seed(SD, cid(), 31116288),
    "sandisk_16g_formatted": seed(SD | FORMAT, cid(), 31116288),
    "erased_card_ff": seed(SD | BLANK_FF, cid(mid=0x1B, oem=b"SM", name=b"EB1QT"), 15523840),
    "emmc": seed(EMMC, cid(mid=0x15, oem=b"\x01\x00", name=b"8GTF4"), 15269888),
    "no_card": seed(NONE, cid(), 0),
    "zero_capacity": seed(SD, cid(), 0),
    "one_sector": seed(SD | FORMAT, cid(), 1),
    "below_layout": seed(SD | FORMAT, cid(), 6000),
    "smallest_layout": seed(SD | FORMAT, cid(), 6166),
    "largest_capacity": seed(SD | FORMAT, cid(), 0xFFFFFFFF),
    "two_tebibytes_minus_one_segment": seed(SD | FORMAT, cid(), 0xFFFFFFFF - 6144),
    "unprintable_names": seed(SD, cid(oem=b"\x00\xff", name=b"\x7f\x1f ~\x80"), 1000000),
    "month_invalid": seed(SD, cid(year=2255, month=15), 1000000),
    "month_zero": seed(SD, cid(year=2000, month=0), 1000000),
    "unknown_maker": seed(SD, cid(mid=0x04), 1000000),
    "fat_card": seed(SD, cid(mid=0x74, oem=b"JE", name=b"USD  "), 7744512, FAT_BOOT),
    "formatted_then_sector0_changed": seed(SD | FORMAT, cid(), 2000000, b"\x01" * 16),
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
