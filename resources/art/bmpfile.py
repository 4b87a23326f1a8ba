"""Writes a cairo RGB24 surface as a 24-bit Windows bitmap: 54-byte header, bottom-up
rows of blue, green, red, each row padded to four bytes, no palette and no alpha."""

import struct


def bmp_bytes(surface):
    surface.flush()
    width, height, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = bytes(surface.get_data())
    row_size = (width * 3 + 3) & ~3
    padding = bytes(row_size - width * 3)
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        src = data[y * stride: y * stride + width * 4]  # B, G, R, unused per pixel
        row = bytearray(width * 3)
        row[0::3] = src[0::4]
        row[1::3] = src[1::4]
        row[2::3] = src[2::4]
        pixels += row
        pixels += padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)
