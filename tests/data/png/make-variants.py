#!/usr/bin/python3
"""Writes the PNG variants of tests/endtoend/PictureFormatsTest.cpp and their bitmap twins.

Each variant holds one 120 x 100 picture in one of PNG's forms; its twin, NAME.bmp, is a 24-bit
bitmap of the pixels a reader must give for it, composited over white with
(a * v + (255 - a) * 255 + 127) // 255. Pillow (python3-pil) writes the 8-bit variants and
decodes them for their twins; the 16-bit and interlaced variants, which Pillow does not write,
are written here, and the 16-bit twins come from their own samples (rounded to nearest: Pillow
drops the low byte). Run: /usr/bin/python3 tests/data/png/make-variants.py
"""
import io
import os
import struct
import zlib

from PIL import Image

WIDTH, HEIGHT = 120, 100
HERE = os.path.dirname(os.path.abspath(__file__))


def over_white(v, a):
    return (a * v + (255 - a) * 255 + 127) // 255


def sample(x, y):
    """A photo-like RGBA ramp: every pixel differs from its neighbours; alpha spans 0..255."""
    return ((x * 2 + 7) % 256, (y * 5 + 3) % 256, (x + 2 * y) % 256, (x * 3 + y * 7) % 256)


def twin_from(image):
    rgba = image.convert("RGBA")
    out = Image.new("RGB", rgba.size)
    out.putdata([tuple(over_white(v, a) for v in (r, g, b)) for r, g, b, a in rgba.getdata()])
    return out


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, width, height, depth, colour, rows, interlaced=False):
    """rows: row -> list of samples (already in the file's bit depth)."""
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    fmt = ">%d%s" % (0, "H" if depth == 16 else "B")

    def packed(row, xs):
        values = [v for x in xs for v in row[x * channels:(x + 1) * channels]]
        return struct.pack(">%d%s" % (len(values), "H" if depth == 16 else "B"), *values)

    data = b""
    if not interlaced:
        for y in range(height):
            data += b"\0" + packed(rows(y), range(width))
    else:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            xs = list(range(x0, width, dx))
            if not xs:
                continue
            for y in range(y0, height, dy):
                data += b"\0" + packed(rows(y), xs)
    del fmt
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9))
                + chunk(b"IEND", b""))


def rgba8():
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    image.putdata([sample(x, y) for y in range(HEIGHT) for x in range(WIDTH)])
    return image


def save(name, image, **options):
    path = os.path.join(HERE, name + ".png")
    image.save(path, **options)
    twin_from(Image.open(path)).save(os.path.join(HERE, name + ".bmp"))


def main():
    base = rgba8()
    save("rgb8", base.convert("RGB"))
    save("rgba8", base)
    save("grey8", base.convert("L"))
    save("grey-alpha8", base.convert("LA"))
    save("grey1", base.convert("1"))
    palette = base.convert("RGB").quantize(200)
    save("palette8", palette)
    save("palette-trns", palette, transparency=bytes((i * 37) % 256 for i in range(200)))
    save("rgb-trns", base.convert("RGB"), transparency=sample(10, 10)[:3])

    # 16 bits a sample, with low bytes that round the high byte up or keep it.
    def rgba16(y):
        return [((v << 8) | ((x * 53 + y * 11 + c * 97) % 256)) for x in range(WIDTH)
                for c, v in enumerate(sample(x, y))]

    def round16(v):
        return (v * 255 + 32767) // 65535

    for name, colour, keep in (("rgba16", 6, 4), ("rgb16", 2, 3)):
        def rows(y, keep=keep):
            row = rgba16(y)
            return [v for x in range(WIDTH) for v in row[x * 4:x * 4 + keep]]
        write_png(os.path.join(HERE, name + ".png"), WIDTH, HEIGHT, 16, colour, rows)
        twin = Image.new("RGB", (WIDTH, HEIGHT))
        pixels = []
        for y in range(HEIGHT):
            row = rgba16(y)
            for x in range(WIDTH):
                r, g, b, a = (round16(v) for v in row[x * 4:x * 4 + 4])
                a = a if keep == 4 else 255
                pixels.append((over_white(r, a), over_white(g, a), over_white(b, a)))
        twin.putdata(pixels)
        twin.save(os.path.join(HERE, name + ".bmp"))

    # Adam7, 8-bit RGBA, decoded by Pillow for its twin.
    write_png(os.path.join(HERE, "interlaced-rgba8.png"), WIDTH, HEIGHT, 8, 6,
              lambda y: [v for x in range(WIDTH) for v in sample(x, y)], interlaced=True)
    twin_from(Image.open(os.path.join(HERE, "interlaced-rgba8.png"))).save(os.path.join(HERE, "interlaced-rgba8.bmp"))

    # eXIf orientation 6: shown a quarter turn clockwise; the twin is the turned picture.
    exif = Image.Exif()
    exif[0x0112] = 6
    base.convert("RGB").save(os.path.join(HERE, "exif-6.png"), exif=exif.tobytes())
    twin_from(base.convert("RGB").transpose(Image.Transpose.ROTATE_270)).save(os.path.join(HERE, "exif-6.bmp"))

    # An animation: the default image (the first frame) is the picture.
    frames = [base.convert("RGB"), Image.new("RGB", (WIDTH, HEIGHT), (255, 0, 0))]
    frames[0].save(os.path.join(HERE, "animated.png"), save_all=True, append_images=frames[1:], duration=100)
    twin_from(frames[0]).save(os.path.join(HERE, "animated.bmp"))


if __name__ == "__main__":
    main()
