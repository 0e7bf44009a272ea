#!/usr/bin/env python3
"""Writes the seed corpus of the touch report fuzz target: report sequences of both chips."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "touch_report_fuzz")


def write(name, data):
    os.makedirs(DIR, exist_ok=True)
    with open(os.path.join(DIR, name), "wb") as f:
        f.write(bytes(data))


def gt911(status, x=0, y=0, fail=0):
    return [fail, status, 0, x & 0xFF, x >> 8, y & 0xFF, y >> 8, 0x20, 0, 0]


def ft5x06(event, x, y, fail=0):
    return [fail, event << 6 | x >> 8, x & 0xFF, y >> 8, y & 0xFF]


def seq(chip, steps):
    out = [chip]
    for s in steps:
        out += s
    return out


write("gt911_tap", seq(0, [gt911(0x81, 100, 200), gt911(0x81, 100, 200), gt911(0x80)]))
write("gt911_move", seq(0, [gt911(0x81, 10, 20), gt911(0x81, 30, 40), gt911(0x81, 799, 479), gt911(0x80),
                            gt911(0x80)]))
write("gt911_not_ready", seq(0, [gt911(0x01, 5, 5), gt911(0x81, 5, 5), gt911(0x00), gt911(0x80)]))
write("gt911_failures", seq(0, [gt911(0x81, 1, 2), gt911(0x80, fail=0x01), gt911(0x80), gt911(0x81, 3, 4, fail=0x08),
                                gt911(0x81, 3, 4), gt911(0x80, fail=0x04), gt911(0x80)]))
write("gt911_many_touches", seq(0, [gt911(0x85, 0xFFFF, 0x8000), gt911(0x8F, 0x7FFF, 0), gt911(0x80)]))
write("ft5x06_tap", seq(1, [ft5x06(0, 288, 400), ft5x06(2, 288, 400), ft5x06(1, 288, 400)]))
write("ft5x06_move", seq(1, [ft5x06(0, 1, 2), ft5x06(2, 3, 4), ft5x06(2, 4095, 4095), ft5x06(3, 0, 0),
                             ft5x06(1, 4095, 4095)]))
write("ft5x06_failures", seq(1, [ft5x06(0, 9, 9), ft5x06(1, 9, 9, fail=0x01), ft5x06(1, 9, 9), ft5x06(0, 7, 7, fail=0x02),
                                 ft5x06(0, 7, 7)]))
