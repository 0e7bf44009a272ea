#!/usr/bin/env python3
"""Writes the seed corpus of the door line fuzz target: settings, then events of two bytes (kind,
value): 0 a character, 4 a line error, 5 a silent line for value + 1 ms, 6 the clock's use of the
line (bit 0 calibration, bit 1 accuracy test)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "door_line_fuzz")

OVERRIDE, TWO_DOORS, SWITCH, HWVER_1, CONTACT_CLOSED = 1, 2, 4, 8, 16


def settings(flags=0, closed1=0, ajar1=5000, closed2=0, ajar2=5000):
    return bytes([flags, 0]) + struct.pack("<4H", closed1, ajar1, closed2, ajar2)


def chars(data):
    return b"".join(bytes([0, c]) for c in data)


def frame(s1, s2, checksum_delta=0, end=0x7E):
    body = struct.pack("<HH", s1, s2)
    return bytes([0x7D]) + body + bytes([(0x0D + sum(body) + checksum_delta) & 0xFF, end])


def error(kind=0):
    return bytes([4, kind])


def silence(ms):
    out = b""
    while ms > 0:
        step = min(ms, 256)
        out += bytes([5, step - 1])
        ms -= step
    return out


def clock(calibrating=0, accuracy=0):
    return bytes([6, calibrating | accuracy << 1])


def every_20ms(frames):
    return b"".join(chars(f) + silence(16) for f in frames)


SEEDS = {
    "open_then_closed": settings() + every_20ms([frame(10000, 0)] * 3 + [frame(100, 0)] * 3),
    "spec_frame": settings() + chars(bytes.fromhex("7D102700 00447E")),
    "bad_checksum": settings() + chars(bytes.fromhex("7D1027000045 7E")) + silence(20) + chars(frame(9000, 1)),
    "bad_end": settings() + chars(frame(9000, 0, end=0x7F)) + chars(frame(9000, 0)),
    "start_inside_frame": settings() + chars(frame(0x7D7D, 0x7D7D)) + chars(bytes([0x7D, 0x7D]) + frame(1, 2)),
    "partial_then_error": settings() + chars(frame(8000, 0)[:4]) + error(0) + chars(frame(8000, 0)),
    "errors_of_each_kind": settings() + b"".join(chars(frame(6000, 0)[:3]) + error(k) for k in range(4))
    + chars(frame(6000, 0)),
    "timeout_mid_frame": settings() + chars(frame(7000, 0)[:5]) + silence(60) + chars(frame(7000, 0)),
    "silent_line_fault": settings() + chars(frame(9000, 0)) + silence(3500) + chars(frame(9000, 0)),
    "two_doors_inverted": settings(TWO_DOORS, 6000, 3000, 6000, 3000)
    + every_20ms([frame(2000, 7000), frame(7000, 2000), frame(2999, 3000)]),
    "switch_sensor_hw1_open": settings(SWITCH | HWVER_1) + silence(100) + chars(frame(9000, 0)),
    "switch_sensor_hw1_closed": settings(SWITCH | HWVER_1 | CONTACT_CLOSED) + silence(100),
    "switch_sensor_hw0": settings(SWITCH) + silence(100),
    "override": settings(OVERRIDE) + every_20ms([frame(10000, 10000)] * 2),
    "calibration_pulses": settings() + clock(1) + chars(frame(9000, 0)[:3]) + error(0) + chars(frame(9000, 0)[3:])
    + silence(1000) + error(1) + clock(0) + error(0),
    "accuracy_test_pulses": settings() + clock(0, 1) + every_20ms([frame(4000, 0)]) + error(2) + silence(990)
    + error(2) + clock(0, 0),
    "frames_back_to_back": settings() + chars(frame(1, 1) + frame(2, 2) + frame(3, 3) + frame(65535, 65535)),
    "checksum_wraps": settings() + chars(frame(0xFFFF, 0xFFFF)) + silence(10),
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
