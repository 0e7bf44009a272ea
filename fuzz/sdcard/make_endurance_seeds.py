#!/usr/bin/env python3
"""Writes the seed corpus of the endurance mailbox fuzz target: an accepted start and one command
for each rejection, each followed by the control byte and the last consumed sequence."""
import hashlib
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NOW = 301579200
PROFILE = hashlib.sha256(b'JRW2 endurance baseline profile 1').digest()


def start(**change):
    f = dict(abi=1, profile=1, token=0x4A325353, reserved=0, request=(1, 2, 3, 4), run=(5, 6, 7, 8),
             witness=(NOW, 0x5A5A1234), digest=PROFILE, firmware=(b'\x11' * 32, b'\x22' * 32, b'\x33' * 32),
             cid=bytes(range(16)), expires=NOW + 600, deadlines=(500, 500))
    f.update(change)
    b = struct.pack('<4I4I4I2I', f['abi'], f['profile'], f['token'], f['reserved'], *f['request'], *f['run'],
                    *f['witness'])
    b += f['digest'] + b''.join(f['firmware']) + f['cid'] + struct.pack('<Q2I', f['expires'], *f['deadlines'])
    assert len(b) == 216
    return b


def stop(version=1):
    return struct.pack('<I4I4II', version, 1, 2, 3, 4, 5, 6, 7, 8, 1)


def mailbox(body, publish=2, magic=0x4A32434D, kind=1, sequence=1, size=None, crc_delta=0, reserved=0, tail=0):
    size = len(body) if size is None else size
    crc = (zlib.crc32(body[:size]) ^ crc_delta) & 0xFFFFFFFF
    payload = body + bytes(216 - len(body))
    if tail:
        payload = payload[:215] + bytes([tail])
    b = struct.pack('<8I', publish, magic, 1, 256, kind, sequence, size, crc) + payload
    b += struct.pack('<2I', 0, reserved)
    assert len(b) == 256
    return b


def write(name, data, control=0, last=0):
    d = os.path.join(HERE, 'corpus', 'endurance_mailbox_fuzz')
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data + bytes([control]) + struct.pack('<I', last))


write('accepted', mailbox(start()))
write('hold_token', mailbox(start(reserved=0x4A340402)))
write('odd_publication', mailbox(start(), publish=3))
write('layout_magic', mailbox(start(), magic=0))
write('layout_reserved', mailbox(start(), reserved=1))
write('sequence_used', mailbox(start(), sequence=5), last=5)
write('crc', mailbox(start(), crc_delta=1))
write('crc_tail', mailbox(stop(), kind=2, tail=1))
write('command', mailbox(stop(), kind=3))
write('payload_size', mailbox(stop(), kind=1))
write('payload_token', mailbox(start(reserved=7)))
write('payload_version', mailbox(stop(version=2), kind=2))
write('api_stop', mailbox(stop(), kind=2))
write('api_expired', mailbox(start(expires=NOW)))
write('api_digest', mailbox(start(digest=bytes(32))))
write('unsealed', mailbox(start(), crc_delta=7, magic=0), control=15)
