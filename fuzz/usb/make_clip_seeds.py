#!/usr/bin/env python3
"""Writes the seed corpus of the sound clip fuzz target: flags, the failing QSPI operation, QSPI
busy reads, then per clip file its length (2 bytes) and its bytes (RIFF/WAVE files W00.WAV ..)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "corpus", "usb_clip_fuzz")

HOLD_REFUSED, LOWER_CASE, NOT_MOUNTED, SKIP_ONE = 4, 8, 16, 32


def wav(samples=1000, rate=44100, channels=1, bits=16, fmt=1, extra=b"", data_len=None, riff=b"RIFF",
        wave=b"WAVE"):
    data = bytes((i * 37) & 0xFF for i in range(samples))
    fmt_chunk = b"fmt " + struct.pack("<IHHIIHH", 16, fmt, channels, rate, rate * channels * bits // 8,
                                      channels * bits // 8, bits)
    body = wave + fmt_chunk + extra + b"data" + struct.pack("<I", samples if data_len is None else data_len) + data
    return riff + struct.pack("<I", len(body)) + body


def seed(*files, flags=None, failing=0, busy=0):
    flags = (len(files) - 1) if flags is None else flags | (len(files) - 1)
    out = bytes([flags, failing, busy])
    for f in files:
        out += struct.pack("<H", len(f)) + f
    return out


LIST_CHUNK = b"LIST" + struct.pack("<I", 26) + b"INFOISFT" + struct.pack("<I", 14) + b"fuzz clip gen\x00"
SEEDS = {
    "one_clip": seed(wav()),
    "two_clips": seed(wav(1000), wav(256)),
    "four_clips": seed(wav(2), wav(254), wav(258), wav(1024)),
    "odd_length": seed(wav(1001)),
    "zero_length": seed(wav(0)),
    "stereo": seed(wav(channels=2)),
    "rate_22050": seed(wav(rate=22050)),
    "eight_bits": seed(wav(bits=8)),
    "not_pcm": seed(wav(fmt=3)),
    "not_riff": seed(wav(riff=b"RIFX")),
    "not_wave": seed(wav(wave=b"AVI ")),
    "list_chunk_before_data": seed(wav(extra=LIST_CHUNK)),
    "data_after_900": seed(wav(extra=b"junk" + struct.pack("<I", 900) + bytes(900))),
    "data_at_892": seed(wav(extra=b"junk" + struct.pack("<I", 840) + bytes(840))),
    "data_beyond_file": seed(wav(100, data_len=2000)),
    "data_length_huge": seed(wav(100, data_len=0xFFFFFFFE)),
    "short_file": seed(wav()[:40]),
    "header_only": seed(wav(0)[:44]),
    "empty_file": seed(b""),
    "gap_in_numbers": seed(wav(), wav(), flags=SKIP_ONE),
    "lower_case_names": seed(wav(), wav(512), flags=LOWER_CASE),
    "not_mounted": seed(wav(), flags=NOT_MOUNTED),
    "player_keeps_flash": seed(wav(), flags=HOLD_REFUSED),
    "first_erase_fails": seed(wav(), failing=1),
    "index_program_fails": seed(wav(600), failing=60),
    "page_program_fails": seed(wav(600), failing=58),
    "flash_busy": seed(wav(600), busy=5),
    "second_clip_refused": seed(wav(), wav(channels=2)),
}

if __name__ == "__main__":
    os.makedirs(DIR, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(DIR, name), "wb") as f:
            f.write(data)
