"""Reads and writes the WAV files of the DAW test: integer PCM and 32-bit float, plain or extensible.

Samples are lists of floats per channel, full scale 1.0. The standard library's wave module reads
no float files, and Ardour and veska-render write them.
"""

import array
import struct
import sys

PCM = 1
FLOAT = 3
EXTENSIBLE = 0xFFFE


def read(path):
    """Returns (rate, [channel samples])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    fmt = None
    samples = None
    offset = 12
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        body = data[offset + 8:offset + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == EXTENSIBLE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = body
        offset += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag == FLOAT and bits == 32:
        values = array.array("f")
        values.frombytes(samples[:len(samples) // 4 * 4])
    elif tag == PCM and bits in (16, 32):
        values = array.array("h" if bits == 16 else "i")
        values.frombytes(samples[:len(samples) // values.itemsize * values.itemsize])
        scale = 1.0 / (1 << (bits - 1))
        values = [v * scale for v in values]
    elif tag == PCM and bits == 24:
        scale = 1.0 / (1 << 23)
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) * scale
                  for i in range(0, len(samples) - 2, 3)]
    else:
        raise ValueError(f"{path}: format {tag} with {bits} bits is not read here")
    if sys.byteorder != "little" and isinstance(values, array.array):
        values.byteswap()
    return rate, [list(values[c::channels]) for c in range(channels)]


def write_float(path, rate, channels):
    """Writes 32-bit float samples, one list per channel, all of one length."""
    frames = len(channels[0])
    interleaved = array.array("f", [0.0]) * (frames * len(channels))
    for c, samples in enumerate(channels):
        interleaved[c::len(channels)] = array.array("f", samples)
    if sys.byteorder != "little":
        interleaved.byteswap()
    payload = interleaved.tobytes()
    # A non-PCM format chunk carries the size of its (empty) extension.
    fmt = struct.pack("<HHIIHHH", FLOAT, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32, 0)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sI4s", b"RIFF", 4 + 8 + len(fmt) + 8 + len(payload), b"WAVE"))
        f.write(struct.pack("<4sI", b"fmt ", len(fmt)) + fmt)
        f.write(struct.pack("<4sI", b"data", len(payload)) + payload)
