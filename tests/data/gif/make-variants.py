#!/usr/bin/python3
"""Writes the GIF variants of tests/endtoend/PictureFormatsTest.cpp and their bitmap twins.

Each variant holds one 120 x 100 logical screen; its twin, NAME.bmp, is a 24-bit bitmap of what
a viewer shows of its first frame, composited over white: Pillow (python3-pil) writes the
variants and decodes them for their twins. placed.gif is a 50 x 40 image whose screen and place
are changed here to a 120 x 100 screen at 30, 20: the screen around it is transparent, so white.
tall.gif (120 x 1000) has no twin: cut below the crop, it is framed as it is whole.
Run: /usr/bin/python3 tests/data/gif/make-variants.py
"""
import os
import struct

from PIL import Image

WIDTH, HEIGHT = 120, 100
HERE = os.path.dirname(os.path.abspath(__file__))


def palette_picture(size=(WIDTH, HEIGHT)):
    """256 colours, each pixel differing from its neighbours."""
    image = Image.new("P", size)
    image.putpalette([v for i in range(256) for v in ((i * 7) % 256, (i * 13 + 40) % 256, 255 - i)])
    image.putdata([(x * 3 + y * 11) % 256 for y in range(size[1]) for x in range(size[0])])
    return image


def twin_from(image):
    image.seek(0)
    rgba = image.convert("RGBA")
    out = Image.new("RGB", rgba.size, (255, 255, 255))
    out.paste(rgba, (0, 0), rgba)
    return out


def save(name, image, **options):
    path = os.path.join(HERE, name + ".gif")
    image.save(path, "GIF", **options)
    twin_from(Image.open(path)).save(os.path.join(HERE, name + ".bmp"))


def image_descriptor(data):
    """Where the first image descriptor starts: after the screen, its colour table, extensions."""
    flags = data[10]
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    assert data[at] == 0x2C
    return at


def main():
    save("interlaced", palette_picture())  # Pillow interlaces by default
    save("plain", palette_picture(), interlace=False)
    save("transparent", palette_picture(), transparency=5, interlace=False)
    second = Image.new("P", (WIDTH, HEIGHT), 1)
    # 120 x 1000, framed far above its last rows: its own whole self is its twin.
    palette_picture((WIDTH, 1000)).save(os.path.join(HERE, "tall.gif"), "GIF", interlace=False)
    save("animated", palette_picture(), save_all=True, append_images=[second], duration=100, loop=0)
    # A smaller first image placed on a larger screen, its colour 5 transparent.
    path = os.path.join(HERE, "placed.gif")
    palette_picture((50, 40)).save(path, "GIF", transparency=5, interlace=False)
    frame = twin_from(Image.open(path))
    data = bytearray(open(path, "rb").read())
    data[6:10] = struct.pack("<HH", WIDTH, HEIGHT)
    at = image_descriptor(data)
    data[at + 1:at + 5] = struct.pack("<HH", 30, 20)
    open(path, "wb").write(data)
    twin = Image.new("RGB", (WIDTH, HEIGHT), (255, 255, 255))
    twin.paste(frame, (30, 20))
    twin.save(os.path.join(HERE, "placed.bmp"))


main()
