"""A small PNG writer on the standard library: 8-bit RGBA or RGB rows, no filtering."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(width, height, pixels, channels=4):
    """pixels: a bytes-like object of width * height * channels bytes, rows from the top."""
    if len(pixels) != width * height * channels:
        raise ValueError(f"{len(pixels)} bytes for a {width}x{height} image of {channels} channels")
    colour = {3: 2, 4: 6}[channels]
    stride = width * channels
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            _chunk(b"IEND", b""))


def write(path, width, height, pixels, channels=4):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(encode(width, height, pixels, channels))
