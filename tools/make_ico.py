#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon file (.ico), each picture kept as
PNG, as Windows has read them since Vista: the icon header, one directory
entry a picture (its size from the PNG's own header), then the pictures.

  make_ico.py OUT.ico PICTURE.png...
"""

import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main():
    out, pictures = sys.argv[1], [open(name, "rb").read() for name in sys.argv[2:]]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries, body = b"", b""
    for data in pictures:
        width, height = png_size(data)
        # 256 is written as 0; 32 bits a pixel.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset + len(body))
        body += data
    with open(out, "wb") as ico:
        ico.write(header + entries + body)


if __name__ == "__main__":
    main()
