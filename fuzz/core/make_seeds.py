#!/usr/bin/env python3
"""Writes the seed corpus of the configuration copies fuzz target: flags, the failing operation and
power cut of the first power-on and of the save, then bytes XORed onto copy 0 (generation 7) and
copy 1 (generation 6) of a configured unit."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "config_copies_fuzz")

FIX_CRC_0, FIX_CRC_1, CRC_UNIT_FAILS, WATCHDOG, SAVE = 1, 2, 4, 8, 16
COPY = 2048
# Field offsets of the record.
VERSION, UPDATE_COUNT, MACHINE_TYPE, MODEL, SPARES = 0, 4, 12, 16, 20
TIME_ZONE, SET_POINT, ALARM_DELAY, PART_ID, CRC = 100, 332, 352, 1332, 2044
BASE_GENERATION = (7, 6)


def edit(kind):
    return kind << 5


def xor_word(offset, old, new, fmt="<I"):
    """The XOR bytes that change a field from `old` to `new`."""
    a, b = struct.pack(fmt, old), struct.pack(fmt, new)
    return offset, bytes(x ^ y for x, y in zip(a, b))


def copy_delta(*changes):
    delta = bytearray(COPY)
    for offset, data in changes:
        for i, x in enumerate(data):
            delta[offset + i] ^= x
    return bytes(delta)


def seed(flags=0, boot=(0, 0), save=(0, 0), copy0=(), copy1=()):
    out = bytes([flags, boot[0], boot[1], save[0], save[1]])
    if copy0 or copy1:
        out += copy_delta(*copy0) + (copy_delta(*copy1) if copy1 else b"")
    return out


def generation(copy, new):
    return xor_word(UPDATE_COUNT, BASE_GENERATION[copy], new)


BROKEN_CRC = (CRC, b"\x01")
SEEDS = {
    "copy0_newer": seed(),
    "copy1_newer": seed(FIX_CRC_1, copy1=[generation(1, 9)]),
    "copy0_crc_bad": seed(copy0=[BROKEN_CRC]),
    "copy1_crc_bad": seed(copy1=[BROKEN_CRC]),
    "both_crc_bad_defaults": seed(copy0=[BROKEN_CRC], copy1=[BROKEN_CRC]),
    "erased_copies": seed(copy0=[(0, b"\xff" * COPY)], copy1=[(0, b"\xff" * COPY)]),
    "generation_wraps": seed(FIX_CRC_0 | FIX_CRC_1, copy0=[generation(0, 0xFFFFFFFF)], copy1=[generation(1, 1)]),
    "equal_generation_same": seed(FIX_CRC_1, copy1=[generation(1, 7)]),
    "equal_generation_differ": seed(FIX_CRC_1, copy1=[generation(1, 7), xor_word(SET_POINT, 37.0, 36.0, "<f")]),
    "generation_zero": seed(FIX_CRC_0, copy0=[generation(0, 0)]),
    "old_version": seed(FIX_CRC_0 | FIX_CRC_1, copy0=[xor_word(VERSION, 0x544C5102, 0x544C5101)],
                        copy1=[xor_word(VERSION, 0x544C5102, 0x544C5101)]),
    "other_machine": seed(FIX_CRC_0, copy0=[xor_word(MACHINE_TYPE, 1, 0)]),
    "wrong_layout_size": seed(FIX_CRC_0, copy0=[xor_word(SPARES + 4, 1436, 1400)]),
    "finding_in_newer": seed(FIX_CRC_0, copy0=[xor_word(SET_POINT, 37.0, 99.0, "<f")]),
    "model_out_of_range": seed(FIX_CRC_0 | FIX_CRC_1, copy0=[xor_word(MODEL, 3, 40)], copy1=[xor_word(MODEL, 3, 40)]),
    "part_id_unterminated": seed(FIX_CRC_0, copy0=[(PART_ID + 9, b"X" * 55)]),
    "time_zone_edge": seed(FIX_CRC_0, copy0=[xor_word(TIME_ZONE, -28800, -43201, "<i")]),
    "nan_set_point": seed(FIX_CRC_0, copy0=[xor_word(SET_POINT, 37.0, float("nan"), "<f")]),
    "crc_unit_fails": seed(CRC_UNIT_FAILS | WATCHDOG),
    "repair_cut_first_copy": seed(boot=(0, 5)),
    "repair_cut_second_copy": seed(boot=(0, 70)),
    "repair_erase_fails": seed(boot=(3, 0)),
    "repair_write_fails": seed(boot=(40, 0)),
    "defaults_cut": seed(boot=(0, 40), copy0=[BROKEN_CRC], copy1=[BROKEN_CRC]),
    "save_set_point": seed(SAVE | edit(0) | WATCHDOG),
    "save_refused": seed(SAVE | edit(1)),
    "save_part_id_cut": seed(SAVE | edit(2), save=(0, 100)),
    "save_generation_wraps": seed(SAVE | edit(3), save=(0, 33)),
    "save_write_fails": seed(SAVE | edit(4), save=(70, 0)),
    "save_first_copy_cut": seed(SAVE | edit(0), save=(0, 34)),
    "save_with_copy1_newer": seed(SAVE | FIX_CRC_1 | edit(0), save=(0, 90), copy1=[generation(1, 8)]),
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
