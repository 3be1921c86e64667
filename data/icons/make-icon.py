#!/usr/bin/env python3
# Draws the program icon: a tiny framed document window in the frame's warm grey (title bar with
# close box and pinstripes, bevelled border, a picture inside), drawn once at 32x32 and written as
#   kelvane.png  a 32x32 palette PNG (the page's icon),
#   hicolor/SIZExSIZE/kelvane.png  the Linux desktops' icon theme sizes 16, 24, 32, 48, 64, 128
#                and 256, palette PNGs made from the drawing as the Windows sizes are (64 and up
#                by whole pixels, 24 from 48 as 16 is from 32), so launchers need not blur one, and
#   kelvane.ico  the Windows icon (resource MAINICON): 32x32 as drawn, plus 16x16 and 48x48 for
#                the file manager's other views, each with a 256-colour (8-bit) palette and again
#                in 24-bit colour, and 256x256 in 32-bit colour as a PNG (Explorer's large icons,
#                high-DPI screens), scaled up by whole pixels so the drawing stays sharp;
#   kelvane-192.png, kelvane-512.png  the page's app icons (data/web/), scaled up by whole pixels,
#   kelvane-maskable.png  512x512 for systems that cut icons to their own shape: the drawing
#                inside the middle circle of 80 % (the part every shape keeps) on the page's teal.
# Standard library only; the output is the same bytes on every run. Both files are committed, so
# building needs no Python; run this again after changing the drawing:
#   python3 data/icons/make-icon.py [OUTPUT_FOLDER]      (default: beside this script)
import os
import struct
import sys
import zlib

SIZE = 32

# Index 0 is transparent; the rest are the frame's colours and a few for the picture.
PALETTE = [
    ("clear", (0, 0, 0)),
    ("outline", (0x0E, 0x0A, 0x01)),
    ("box line", (0x21, 0x1D, 0x14)),
    ("drop shadow", (0x34, 0x30, 0x27)),
    ("dark grey", (0x7A, 0x76, 0x6D)),
    ("shadow", (0x8A, 0x86, 0x7D)),
    ("face", (0xC3, 0xBF, 0xB6)),
    ("light", (0xE2, 0xDE, 0xD5)),
    ("highlight", (0xF0, 0xEC, 0xE3)),
    ("bright", (0xFF, 0xFB, 0xF2)),
    ("white", (0xFF, 0xFF, 0xFF)),
    ("sky", (0x8C, 0xB8, 0xE8)),
    ("pale sky", (0xC4, 0xDC, 0xF4)),
    ("sun", (0xF8, 0xD0, 0x48)),
    ("hill", (0x58, 0xA0, 0x48)),
    ("far hill", (0x88, 0xC0, 0x70)),
]
INDEX = {name: i for i, (name, _) in enumerate(PALETTE)}

# The window's outline runs from (LEFT, TOP) to (RIGHT, BOTTOM); its drop shadow lies one pixel
# further right and down. The content (picture) sits inside its own outline.
LEFT, TOP, RIGHT, BOTTOM = 1, 3, 29, 28
TITLE_BOTTOM = 10  # the title bar's shadow row
CONTENT = (5, 12, 26, 25)  # left, top, right, bottom of the picture, inclusive


def draw():
    pixels = [[INDEX["clear"]] * SIZE for _ in range(SIZE)]

    def put(x, y, name):
        pixels[y][x] = INDEX[name]

    def fill(x0, y0, x1, y1, name):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                put(x, y, name)

    # Body, bevel and outline.
    fill(LEFT, TOP, RIGHT, BOTTOM, "face")
    fill(LEFT + 1, TOP + 1, RIGHT - 1, TOP + 1, "highlight")
    fill(LEFT + 1, TOP + 1, LEFT + 1, BOTTOM - 1, "highlight")
    fill(RIGHT - 1, TOP + 1, RIGHT - 1, BOTTOM - 1, "shadow")
    fill(LEFT + 1, BOTTOM - 1, RIGHT - 1, BOTTOM - 1, "shadow")
    fill(LEFT + 2, TITLE_BOTTOM, RIGHT - 2, TITLE_BOTTOM, "shadow")
    for x in range(LEFT, RIGHT + 1):
        put(x, TOP, "outline")
        put(x, BOTTOM, "outline")
    for y in range(TOP, BOTTOM + 1):
        put(LEFT, y, "outline")
        put(RIGHT, y, "outline")
    for x in range(LEFT + 2, RIGHT + 2):
        put(x, BOTTOM + 1, "drop shadow")
    for y in range(TOP + 2, BOTTOM + 2):
        put(RIGHT + 1, y, "drop shadow")

    # Pinstripes across the title bar, broken by the close box at the left.
    for y in range(TOP + 2, TITLE_BOTTOM - 1, 2):
        fill(LEFT + 9, y, RIGHT - 3, y, "light")
        fill(LEFT + 9, y + 1, RIGHT - 3, y + 1, "dark grey")

    # The close box: a recessed square with a light inner edge.
    box_left, box_top, box_size = LEFT + 3, TOP + 2, 5
    fill(box_left, box_top, box_left + box_size - 1, box_top + box_size - 1, "face")
    for i in range(box_size):
        put(box_left + i, box_top, "box line")
        put(box_left + i, box_top + box_size - 1, "box line")
        put(box_left, box_top + i, "box line")
        put(box_left + box_size - 1, box_top + i, "box line")
    fill(box_left + 1, box_top + 1, box_left + box_size - 2, box_top + 1, "light")
    fill(box_left + 1, box_top + 1, box_left + 1, box_top + box_size - 2, "light")
    put(box_left + 1, box_top + 1, "bright")
    fill(box_left + 1, box_top + box_size, box_left + box_size, box_top + box_size, "highlight")
    fill(box_left + box_size, box_top + 1, box_left + box_size, box_top + box_size, "highlight")

    # The content area: an outline around a small landscape.
    left, top, right, bottom = CONTENT
    fill(left - 1, top - 1, right + 1, bottom + 1, "outline")
    for y in range(top, bottom + 1):
        fill(left, y, right, y, "pale sky" if y < top + 4 else "sky")
    for dy in range(4):  # a round sun: a 4x4 square without its corners
        for dx in range(4):
            if dx in (0, 3) and dy in (0, 3):
                continue
            put(right - 6 + dx, top + 1 + dy, "sun")
    for x in range(left, right + 1):
        far = top + 8 - (2 if 8 <= x - left <= 15 else 0) - (1 if 10 <= x - left <= 13 else 0)
        near = top + 10 - (2 if x - left <= 7 else 0) - (1 if 2 <= x - left <= 5 else 0)
        for y in range(far, bottom + 1):
            put(x, y, "far hill")
        for y in range(near, bottom + 1):
            put(x, y, "hill")
    return pixels


def scale_up_by_half(pixels):
    """48x48 from the 32x32 drawing: each target pixel takes exactly one source pixel, so even
    source rows and columns come out two pixels wide and odd ones one pixel."""
    size = SIZE * 3 // 2
    return [[pixels[y * 2 // 3][x * 2 // 3] for x in range(size)] for y in range(size)]


def scale_up_by(pixels, factor):
    """Each source pixel becomes a factor x factor block: the 256x256 image from the drawing."""
    return [[row[x // factor] for x in range(len(row) * factor)] for row in pixels for _ in range(factor)]


def nearest_colour(rgb):
    def distance(entry):
        return sum((a - b) ** 2 for a, b in zip(entry[1][1], rgb))
    # Ties go to the lower index, so the result does not depend on the order of equal colours.
    return min(enumerate(PALETTE[1:], start=1), key=lambda entry: (distance(entry), entry[0]))[0]


def scale_down_by_half(pixels):
    """16x16 from the 32x32 drawing (24x24 from the 48x48): each 2x2 block becomes the palette colour nearest to the
    average of its opaque pixels, and is clear when more than half of the block is clear. A block
    touching the outline takes the outline, and the others are averaged rather than sampled, so
    the one-pixel lines and stripes do not vanish."""
    size = len(pixels) // 2
    result = [[INDEX["clear"]] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            block = [pixels[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)]
            opaque = [PALETTE[i][1] for i in block if i != INDEX["clear"]]
            if len(opaque) < len(block) // 2:
                continue
            outlines = [i for i in block if i == INDEX["outline"]]
            if outlines:
                result[y][x] = INDEX["outline"]
                continue
            average = tuple(sum(channel) / len(opaque) for channel in zip(*opaque))
            result[y][x] = nearest_colour(average)
    return result


def theme_sizes(pixels):
    """The icon theme's sizes, smallest first, as (size, pixels)."""
    large = scale_up_by_half(pixels)
    return [(16, scale_down_by_half(pixels)), (24, scale_down_by_half(large)), (32, pixels), (48, large),
            (64, scale_up_by(pixels, 2)), (128, scale_up_by(pixels, 4)), (256, scale_up_by(pixels, 8))]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(pixels):
    header = struct.pack(">IIBBBBB", len(pixels), len(pixels), 8, 3, 0, 0, 0)  # 8-bit palette indexes
    palette = b"".join(bytes(rgb) for _, rgb in PALETTE)
    transparency = bytes([0])  # only index 0 is see-through
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette)
            + chunk(b"tRNS", transparency) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def rgba_png(pixels):
    """A 32-bit (RGBA) PNG, the form Windows takes for a 256x256 icon image."""
    size = len(pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8 bits per channel, RGBA
    rows = b""
    for row in pixels:
        rows += b"\x00"
        for index in row:
            rows += bytes(PALETTE[index][1]) + bytes([0 if index == INDEX["clear"] else 255])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def opaque_png(pixels, background):
    """An 8-bit RGB PNG: clear pixels take the background colour."""
    size = len(pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8 bits per channel, RGB
    colours = [bytes(background if index == INDEX["clear"] else rgb) for index, (_, rgb) in enumerate(PALETTE)]
    rows = b"".join(b"\x00" + b"".join(colours[index] for index in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def centred(pixels, size):
    """The drawing in the middle of a clear square of the given size."""
    margin = (size - len(pixels)) // 2
    blank = [INDEX["clear"]] * size
    middle = [[INDEX["clear"]] * margin + row + [INDEX["clear"]] * (size - margin - len(row)) for row in pixels]
    return [list(blank) for _ in range(margin)] + middle + [list(blank) for _ in range(size - margin - len(pixels))]


# The page's background (data/web/kelvane-page.css), behind the maskable icon.
PAGE_TEAL = (0x00, 0x80, 0x80)


def mask_rows(pixels):
    """The 1-bit transparency mask, bottom-up, rows padded to four bytes."""
    size = len(pixels)
    mask_stride = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, index in enumerate(row):
            if index == INDEX["clear"]:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, "big")
    return mask


def true_colour_image(pixels):
    """One icon image in 24-bit colour: the information header with twice the height, the BGR
    colour rows (clear pixels black, as the mask shows through there) and the mask."""
    size = len(pixels)
    colour_stride = (size * 3 + 3) // 4 * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    colours = b""
    for row in reversed(pixels):
        line = b"".join(bytes((b, g, r)) for r, g, b in (PALETTE[index][1] for index in row))
        colours += line + bytes(colour_stride - len(line))
    return header + colours + mask_rows(pixels)


def bitmap_image(pixels):
    """One icon image as Windows keeps it: an information header with twice the height (colour
    rows plus mask rows), a 256-entry colour table, the 8-bit colour rows and the 1-bit
    transparency mask, both bottom-up with rows padded to four bytes."""
    size = len(pixels)
    colour_stride = (size + 3) // 4 * 4
    mask_stride = (size + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in PALETTE)
    table += bytes(4 * (256 - len(PALETTE)))
    colours = b""
    mask = b""
    for row in reversed(pixels):
        colours += bytes(row) + bytes(colour_stride - size)
        bits = 0
        for x, index in enumerate(row):
            if index == INDEX["clear"]:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, "big")
    return header + table + colours + mask


def ico(images):
    """An icon file: the directory (one 16-byte entry per image; 0 colours meaning 256 or more,
    a width and height of 0 meaning 256) followed by the images in the same order. `images` are
    (kind, pixels) pairs: "palette" (8-bit), "true colour" (24-bit) or "png" (32-bit)."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    bodies = b""
    for kind, pixels in images:
        encode, bits = {"palette": (bitmap_image, 8), "true colour": (true_colour_image, 24),
                      "png": (rgba_png, 32)}[kind]
        body = encode(pixels)
        size = len(pixels) % 256
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(body), offset)
        bodies += body
        offset += len(body)
    return directory + entries + bodies


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pixels = draw()
    with open(os.path.join(folder, "kelvane.png"), "wb") as out:
        out.write(png(pixels))
    with open(os.path.join(folder, "kelvane.ico"), "wb") as out:
        small, large = scale_down_by_half(pixels), scale_up_by_half(pixels)
        out.write(ico([("palette", pixels), ("palette", small), ("palette", large),
                       ("true colour", pixels), ("true colour", small), ("true colour", large),
                       ("png", scale_up_by(pixels, 8))]))
    for size in (192, 512):
        with open(os.path.join(folder, "kelvane-%d.png" % size), "wb") as out:
            out.write(png(scale_up_by(pixels, size // SIZE)))
    # 9 times 32 is 288 pixels: even the drawing's corners stay inside the circle of 80 % of the
    # side that a maskable icon keeps (288 / 2 * sqrt(2) < 0.4 * 512).
    with open(os.path.join(folder, "kelvane-maskable.png"), "wb") as out:
        out.write(opaque_png(centred(scale_up_by(pixels, 9), 512), PAGE_TEAL))
    for size, image in theme_sizes(pixels):
        theme_folder = os.path.join(folder, "hicolor", f"{size}x{size}")
        os.makedirs(theme_folder, exist_ok=True)
        with open(os.path.join(theme_folder, "kelvane.png"), "wb") as out:
            out.write(png(image))


if __name__ == "__main__":
    main()
