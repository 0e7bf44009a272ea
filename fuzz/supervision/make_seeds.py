#!/usr/bin/env python3
"""Writes the seed corpus of the NV RAM fuzz target: a flags byte, 16 transfer plan bytes, then
the device's blocks 0 and 1 (time, 254 spare words, CRC with seed 59)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "nv_ram_fuzz")

COMPLETE, ABORTED, NEVER, REFUSED, LATE = 0, 4, 5, 6, 7
OPEN_FAILS, CRC_UNIT_FAILS = 1, 2


def crc32_words(data, seed):
    """CRC-32 0x04C11DB7, MSB first, over little-endian words (bytes 3, 2, 1, 0 of each)."""
    crc = seed
    for i in range(0, len(data) - len(data) % 4, 4):
        for b in reversed(data[i:i + 4]):
            crc ^= b << 24
            for _ in range(8):
                crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def block(seconds, spares=None, crc_delta=0):
    spares = spares if spares is not None else [0] * 254
    body = struct.pack("<I254I", seconds, *spares)
    return body + struct.pack("<I", crc32_words(body, 59) ^ crc_delta)


def plan(*steps):
    out = bytes(s[0] | s[1] << 3 for s in steps)
    return (out + bytes(16))[:16]


def seed(flags, transfers, block0, block1=b""):
    return bytes([flags]) + transfers + block0 + block1


T = 300000000 - 3600
SPARES = list(range(1, 255))
OK = plan()
SEEDS = {
    "both_good": seed(0, OK, block(T), block(T + 1)),
    "block0_bad_crc": seed(0, OK, block(T, crc_delta=1), block(T + 1)),
    "both_bad": seed(0, OK, block(T, crc_delta=1), block(T + 1, crc_delta=0x80000000)),
    "blank_device": seed(0, OK, bytes(1024), bytes(1024)),
    "erased_device": seed(0, OK, b"\xff" * 1024, b"\xff" * 1024),
    "spares_carried": seed(0, OK, block(T, SPARES), block(T + 1)),
    "block1_spares": seed(0, OK, block(T, crc_delta=4), block(T + 7, SPARES)),
    "read0_aborted": seed(0, plan((ABORTED, 10)), block(T), block(T + 1)),
    "read0_times_out": seed(0, plan((NEVER, 0)), block(T), block(T + 1)),
    "read0_late": seed(0, plan((LATE, 12)), block(T), block(T + 1)),
    "read0_too_late": seed(0, plan((LATE, 25)), block(T), block(T + 1)),
    "read0_refused": seed(0, plan((REFUSED, 0)), block(T), block(T + 1)),
    "both_reads_fail": seed(0, plan((NEVER, 0), (ABORTED, 0)), block(T), block(T + 1)),
    "open_fails": seed(OPEN_FAILS, OK, block(T), block(T + 1)),
    "crc_unit_fails": seed(CRC_UNIT_FAILS, OK, block(T, SPARES), block(T + 1)),
    "write_stalls": seed(0, plan((COMPLETE, 0), (COMPLETE, 0), (COMPLETE, 0), (NEVER, 0), (COMPLETE, 0)),
                         block(T), block(T + 1)),
    "write_aborted_part_way": seed(0, plan((COMPLETE, 0), (COMPLETE, 0), (ABORTED, 3), (ABORTED, 20)),
                                   block(T), block(T + 1)),
    "writes_late": seed(0, plan((COMPLETE, 0), (COMPLETE, 0), (LATE, 4), (LATE, 19), (LATE, 21), (REFUSED, 0)),
                        block(T), block(T + 1)),
    "short_device": seed(0, OK, block(T)[:512]),
    "time_at_limits": seed(0, OK, block(0xFFFFFFFF), block(0)),
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
