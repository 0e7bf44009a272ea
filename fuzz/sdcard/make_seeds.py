#!/usr/bin/env python3
"""Writes the seed corpus of the initialization mailbox fuzz target: the accepted request and one
request for each rejection, each followed by the control byte and the last consumed sequence."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NOW = 301579200
WITNESS = (NOW, 0x5A5A1234)
CID = bytes([0x03, ord('S'), ord('D'), ord('S'), ord('C'), ord('1'), ord('6'), ord('G'), 0x80, 1, 2, 3, 4, 0x01,
             0x76, 0x91])


def payload(**change):
    f = dict(abi=1, confirm=0x53414645, request=(1, 2, 3, 4), operation=(5, 6, 7, 8), witness=WITNESS,
             digests=(b'\x11' * 32, b'\x22' * 32, b'\x33' * 32), cid=CID, expires=NOW + 600, reserved=(0, 0))
    f.update(change)
    b = struct.pack('<II4I4I2I', f['abi'], f['confirm'], *f['request'], *f['operation'], *f['witness'])
    b += b''.join(f['digests']) + f['cid'] + struct.pack('<Q2I', f['expires'], *f['reserved'])
    assert len(b) == 176
    return b


def mailbox(publish=2, magic=0x4A494E49, abi=1, size=256, kind=1, sequence=1, payload_size=176, body=None,
            crc_delta=0, reserved=0):
    body = body if body is not None else payload()
    crc = (zlib.crc32(body) ^ crc_delta) & 0xFFFFFFFF
    b = struct.pack('<8I', publish, magic, abi, size, kind, sequence, payload_size, crc) + body
    b += struct.pack('<12I', *([0] * 11 + [reserved]))
    assert len(b) == 256
    return b


def write(name, data, control=0, last=0):
    d = os.path.join(HERE, 'corpus', 'sd_mailbox_fuzz')
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data + bytes([control]) + struct.pack('<I', last))


write('accepted', mailbox())
write('odd_publication', mailbox(publish=3))
write('layout_magic', mailbox(magic=0))
write('layout_reserved', mailbox(reserved=1))
write('sequence_used', mailbox(sequence=5), last=5)
write('crc_size', mailbox(payload_size=175))
write('crc', mailbox(crc_delta=1))
write('command', mailbox(kind=2))
write('api_witness', mailbox(body=payload(witness=(NOW, 1))))
write('api_expired', mailbox(body=payload(expires=NOW)))
write('api_cid', mailbox(body=payload(cid=bytes(16))))
write('api_not_eligible', mailbox(), control=8)
write('unsealed', mailbox(crc_delta=7, magic=0), control=7)
