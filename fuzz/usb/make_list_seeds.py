#!/usr/bin/env python3
"""Writes the seed corpus of the drive file list fuzz target: bytes XORed onto the root directory
of a drive holding update images, sound clips and other names (the first entries are long-name
entries of UPDATE.IMX and its short entry)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "usb_file_list_fuzz")

SEEDS = {
    "unchanged": b"",
    "case_flipped": b"\x20" * 96,
    "high_bit_names": b"\x80" * 64,
    "second_half_changed": bytes(2048) + b"\x01" * 512,
    "end_marker_early": bytes(32 * 8) + b"\xe5",
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
