#!/usr/bin/python3
"""Writes the WebP variants of tests/endtoend/PictureFormatsTest.cpp and their twins.

Each variant holds one 120 x 100 picture in one of WebP's forms (lossy, lossless, with alpha,
animated, EXIF-oriented, ICC-tagged); its twin, NAME.bmp, is a 24-bit bitmap of the pixels a
reader must give for it, decoded by Pillow (python3-pil, through libwebp's whole-picture decoder)
and composited over white with (a * v + (255 - a) * 255 + 127) // 255. Two twins are PNGs, which
the suite frames through their own reader: large.png (643 x 611, larger than the crop, whose
window starts at odd coordinates) and icc-p3.png (the same pixels and the same profile in iCCP).
tall.webp (120 x 1000) has no twin: cut below the crop, it is framed as it is whole.
Run: /usr/bin/python3 tests/data/webp/make-variants.py
"""
import os

from PIL import Image

WIDTH, HEIGHT = 120, 100
HERE = os.path.dirname(os.path.abspath(__file__))
P3 = os.path.join(HERE, "..", "colour", "display-p3.icc")


def over_white(v, a):
    return (a * v + (255 - a) * 255 + 127) // 255


def sample(x, y):
    """A photo-like RGBA ramp: every pixel differs from its neighbours; alpha spans 0..255."""
    return ((x * 2 + 7) % 256, (y * 5 + 3) % 256, (x + 2 * y) % 256, (x * 3 + y * 7) % 256)


def smooth(x, y):
    """Broad gradients with a few edges: small when lossy, and still chroma to upsample."""
    return ((x // 3 + y // 5) % 256, (y // 2) % 256, 255 - (x // 2) % 256, 255)


def picture(size=(WIDTH, HEIGHT), pixel=sample):
    image = Image.new("RGBA", size)
    image.putdata([pixel(x, y) for y in range(size[1]) for x in range(size[0])])
    return image


def twin_from(image):
    rgba = image.convert("RGBA")
    out = Image.new("RGB", rgba.size)
    out.putdata([tuple(over_white(v, a) for v in (r, g, b)) for r, g, b, a in rgba.getdata()])
    return out


def save(name, image, twin_kind="bmp", **options):
    path = os.path.join(HERE, name + ".webp")
    image.save(path, "WEBP", **options)
    decoded = Image.open(path)
    decoded.seek(0)
    twin = twin_from(decoded)
    if twin_kind == "png":
        twin.save(os.path.join(HERE, name + ".png"), optimize=True, icc_profile=options.get("icc_profile"))
    else:
        twin.save(os.path.join(HERE, name + ".bmp"))


def exif_orientation(value):
    exif = Image.Exif()
    exif[0x0112] = value
    return exif.tobytes()


def main():
    opaque = picture().convert("RGB")
    save("lossy", opaque, quality=80)
    save("lossless", opaque, lossless=True)
    save("lossy-alpha", picture(), quality=80)
    save("lossless-alpha", picture(), lossless=True)
    # A quarter turn clockwise to show it upright; the twin is turned here.
    path = os.path.join(HERE, "exif-6.webp")
    opaque.save(path, "WEBP", lossless=True, exif=exif_orientation(6))
    twin_from(Image.open(path)).transpose(Image.Transpose.ROTATE_270).save(os.path.join(HERE, "exif-6.bmp"))
    # Two frames: the first is shown.
    second = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 255, 255))
    save("animated", picture(), save_all=True, append_images=[second], duration=100, lossless=True)
    with open(P3, "rb") as f:
        save("icc-p3", opaque, twin_kind="png", lossless=True, icc_profile=f.read())
    save("large", picture((643, 611), smooth).convert("RGB"), twin_kind="png", quality=70)
    # 120 x 1000, framed far above its last rows: its own whole self is its twin.
    picture((WIDTH, 1000), smooth).convert("RGB").save(os.path.join(HERE, "tall.webp"), "WEBP", quality=80)


main()
