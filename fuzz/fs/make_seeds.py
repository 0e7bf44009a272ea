#!/usr/bin/env python3
"""Writes the seed corpora of the FAT fuzz targets: boot sectors of volumes made by mkfs.fat (with
and without a partition table) and, for the chain and directory targets, each base volume as it
is (their inputs are XORed onto the base) with a few single changes."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ENV = dict(os.environ, LC_ALL="C", TZ="UTC", PATH="/usr/sbin:/sbin:" + os.environ.get("PATH", ""))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def boot_sector(fat, kib, cluster, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "v.img")
        with open(path, "wb") as f:
            f.truncate(kib * 1024)
        subprocess.run(["mkfs.fat", "-F", str(fat), "-s", str(cluster), "-i", "1234ABCD", "--invariant",
                        *extra, path], check=True, env=ENV, stdout=subprocess.DEVNULL)
        with open(path, "rb") as f:
            return f.read(512)


def mbr(fat, start, sectors):
    entry = struct.pack("<B3sB3sII", 0, b"\0\0\0", {12: 1, 16: 0x0E, 32: 0x0C}[fat], b"\0\0\0", start, sectors)
    return b"\0" * 446 + entry + b"\0" * 48 + b"\x55\xaa"


for fat, kib, cluster in ((12, 1440, 1), (12, 4096, 2), (16, 16384, 4), (16, 24576, 1), (32, 40960, 1),
                          (32, 1048576, 8)):
    write("fs_boot_fuzz", "fat%d_%dk_c%d" % (fat, kib, cluster), boot_sector(fat, kib, cluster))
    write("fs_boot_fuzz", "mbr_fat%d_%dk_c%d" % (fat, kib, cluster),
          mbr(fat, 2048, kib * 2) + boot_sector(fat, kib, cluster, ("-h", "2048")))

for target in ("fs_chain_fuzz", "fs_dir_fuzz"):
    for selector, name in ((0, "fat12"), (1, "fat16"), (2, "fat32")):
        write(target, name, bytes([selector]))
        write(target, name + "_flip_early", bytes([selector]) + b"\0" * 8 + b"\x01")
        write(target, name + "_flip_late", bytes([selector]) + b"\0" * 40 + b"\x80")
