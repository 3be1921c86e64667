#!/usr/bin/env python3
"""Writes a copy of a TrueType font whose family is named "MS PGothic" in English and
"ＭＳ Ｐゴシック" in Japanese, as the real one's is: a stand-in for a Windows font this machine
does not have, with the glyphs (and so the pixels) of the font it is copied from.

Usage: stand-in-font.py SOURCE.ttf DESTINATION.ttf

Only the name table changes: the new one is appended and the table directory points at it (the
old one stays, unused; FreeType does not check table checksums).
"""
import struct
import sys

# (language, name id, text): Microsoft platform, Unicode BMP encoding.
NAMES = [
    (0x0409, 1, "MS PGothic"),
    (0x0409, 2, "Regular"),
    (0x0409, 4, "MS PGothic"),
    (0x0409, 6, "MS-PGothic"),
    (0x0411, 1, "ＭＳ Ｐゴシック"),
    (0x0411, 2, "標準"),
    (0x0411, 4, "ＭＳ Ｐゴシック"),
]


def name_table():
    records, strings = [], b""
    for language, name_id, text in sorted(NAMES):
        data = text.encode("utf-16-be")
        records.append(struct.pack(">6H", 3, 1, language, name_id, len(data), len(strings)))
        strings += data
    header = struct.pack(">3H", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + strings


def main(source, destination):
    font = bytearray(open(source, "rb").read())
    (count,) = struct.unpack_from(">H", font, 4)
    table = name_table()
    while len(font) % 4:
        font += b"\0"
    for entry in range(12, 12 + 16 * count, 16):
        if font[entry:entry + 4] == b"name":
            struct.pack_into(">II", font, entry + 8, len(font), len(table))
            break
    else:
        sys.exit(f"{source}: no name table")
    font += table
    open(destination, "wb").write(font)


if __name__ == "__main__":
    main(*sys.argv[1:])
