#!/usr/bin/env python3
"""Writes the small seed corpora of the log-store fuzz targets (valid blocks of each kind)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def crc(b):
    return zlib.crc32(b) & 0xFFFFFFFF


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def superblock(n, qualification, generation=1):
    if qualification:
        lanes = [(1 + l * 4096, 2) for l in range(3)]
        features = 0xF
    else:
        s = (n - 22) // 6144
        lanes = [(1 + l * s * 2048, s) for l in range(3)]
        features = 0xD
    b = struct.pack("<IHHIIQ", 0x3254434A, 2, 0, 512, 2048, generation)
    for first, count in lanes:
        b += struct.pack("<II", first, count)
    b += struct.pack("<III", 0x54494D43, features, 10)
    return b + struct.pack("<I", crc(b))


def segment(lane, seg, media, gen, first, envelope=None):
    marker = 0x31474E52 if envelope else 0
    ft, lt, mn, mx = envelope or (0, 0, 0, 0)
    b = struct.pack("<IIIIQQQII", 0x32474553, lane, seg, marker, media, gen, first, ft, lt)
    b += struct.pack("<III", 0x54494D43, mn, mx)
    return b + struct.pack("<I", crc(b))


def record(seq, ts, typ, payload):
    h = b"JRWREC01" + struct.pack("<QQIII", seq, ts, typ, len(payload), crc(payload))
    h += struct.pack("<I", crc(h))
    data = (h + payload).ljust(512, b"\0")
    c = b"JRWCOM01" + struct.pack("<QII", seq, crc(data), 0)
    c += struct.pack("<I", crc(c))
    commit = (c + struct.pack("<I", 0x54494D43)).ljust(512, b"\0")
    return data, commit


def retirement(media, gen, bitmap, lanes):
    data = bitmap.ljust(512, b"\0")
    h = struct.pack("<IIIIQQ", 0x32544552, 1, len(bitmap), 0x54494D43, media, gen)
    h += struct.pack("<I", crc(data)) + b"\0" * 32
    h += struct.pack("<I", crc(h))
    cp = struct.pack("<IIQ", 0x31504352, 1, media)
    for a, o, ag, og, af, of in lanes:
        cp += struct.pack("<IIQQQQ", a, o, ag, og, af, of)
    cp += struct.pack("<I", crc(cp))
    return (h + cp).ljust(512, b"\0"), data


write("store_superblock_fuzz", "qualification", struct.pack("<Q", 12310) + superblock(12310, True))
write("store_superblock_fuzz", "smallest", struct.pack("<Q", 860182) + superblock(860182, False, 7))
write("store_segment_fuzz", "open", segment(0, 0, 1, 1, 1) * 2)
write("store_segment_fuzz", "sealed", segment(1, 3, 2, 4, 3070) + segment(1, 3, 2, 4, 3070, (100, 900, 90, 950)))
for seq, payload in ((1, b""), (77, bytes(range(64))), (2 ** 40, b"x" * 472)):
    data, commit = record(seq, 1000 + seq % 1000, 0x45766E74, payload)
    write("store_record_fuzz", "slot%d" % len(payload), struct.pack("<QI", seq, 472) + data + commit)
lanes = [(0, 0, 1, 1, 1, 1), (1, 0, 2, 1, 9, 1), (1, 1, 3, 2, 17, 9)]
header, data = retirement(1, 5, b"\0\x01\0", lanes)
write("store_retirement_fuzz", "qualification", b"\0\0" + header + data)
write("store_open_fuzz", "unchanged", b"")
write("store_open_fuzz", "superblock0", bytes([0, 16, 0, 1, 9]))
write("store_open_fuzz", "checkpoint", bytes([2, 100, 0, 4, 1, 2, 3, 4]))
