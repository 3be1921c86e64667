#!/usr/bin/python3
"""Writes the HEIC and AVIF variants of tests/endtoend/PictureFormatsTest.cpp and their twins.

Each variant holds a photo-like picture of 120 x 100 in one of the forms HEIF files take. heif-enc
(libheif-examples, with x265 and aom) encodes them; a grid is put together here from tiles that
heif-enc encoded one by one, and rotated or mirrored pictures are rgb8.heic's coded picture with
irot and imir properties, written here too (and exif-6.heic, with an EXIF orientation that must be ignored).
Each twin, NAME.bmp, is a 24-bit bitmap of the
pixels a reader must give: heif-convert decodes the file (turned as irot and imir say) to PNG,
16-bit samples are rounded to 8 bits to nearest and alpha is composited over white with
(a * v + (255 - a) * 255 + 127) // 255. nclx-p3.heic carries nclx Display P3 colours; its twin,
nclx-p3-untagged.bmp, holds its pixels as they are, and nclx-p3-srgb.bmp those pixels converted
from Display P3 (tests/data/colour/display-p3.icc) to sRGB by Pillow's ImageCms.
Also writes the hostile files: huge-grid.heic (a 100 x 100 grid of one 64 x 64 tile item),
many-tiles.heic (a 50 x 50 grid of 2500 tile items, all of the same data), huge-size.heic (one
tile declaring 30000 x 30000 pixels), and truncated.heic; and sequence.avif, an AVIF with the
brands of a sequence.
Run: /usr/bin/python3 tests/data/heif/make-variants.py
"""
import io
import os
import struct
import subprocess
import tempfile
import zlib

from PIL import Image, ImageCms

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 120, 100


def sample(x, y):
    return ((x * 2 + 7) % 256, (y * 5 + 3) % 256, (x + 2 * y) % 256, (x * 3 + y * 7) % 256)


def photo(alpha, width=WIDTH, height=HEIGHT):
    image = Image.new("RGBA", (width, height))
    image.putdata([sample(x, y) for y in range(height) for x in range(width)])
    return image if alpha else image.convert("RGB")


def write_png16(path, width, height):
    """A 16-bit RGB PNG (Pillow writes none) for the 10-bit variants."""
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(struct.pack(">3H", *(v * 257 for v in sample(x, y)[:3])) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_png(path):
    """(width, height, channels, depth, rows of samples) of a non-interlaced PNG."""
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    bpp = channels * depth // 8
    raw, stride, rows, previous = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = previous[i], previous[i - bpp] if i >= bpp else 0
            p = {0: 0, 1: a, 2: b, 3: (a + b) // 2}.get(kind)
            if p is None:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            line[i] = (line[i] + p) & 0xFF
        rows.append(line)
        previous = line
    values = [list(struct.unpack(">%dH" % (stride // 2), bytes(r))) if depth == 16 else list(r) for r in rows]
    return width, height, channels, depth, values


def twin(heif, bmp, bits):
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "decoded.png")
        subprocess.run(["heif-convert", "--quiet", heif, png], check=True, stdout=subprocess.DEVNULL)
        width, height, channels, depth, rows = read_png(png)
    # heif-convert widens deeper samples to 16 bits by repeating their top bits below them.
    shift, maximum = depth - min(bits, depth), (1 << min(bits, depth)) - 1
    out = Image.new("RGB", (width, height))
    pixels = []
    for row in rows:
        for x in range(width):
            v = [((s >> shift) * 255 + maximum // 2) // maximum for s in row[x * channels:(x + 1) * channels]]
            if channels == 4:
                v = [(v[3] * c + (255 - v[3]) * 255 + 127) // 255 for c in v[:3]]
            pixels.append(tuple(v[:3]))
    out.putdata(pixels)
    out.save(bmp)


def enc(source, output, *options):
    subprocess.run(["heif-enc", "-q", "90", *options, source, "-o", output], check=True,
                   stdout=subprocess.DEVNULL)


def boxes(data, pos=0, end=None):
    end = len(data) if end is None else end
    while pos < end:
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, pos, size
        pos += size


def child(data, pos, size, kind, header=8):
    for k, p, s in boxes(data, pos + header, pos + size):
        if k == kind:
            return p, s
    raise KeyError(kind)


def tile_parts(path):
    """The hvcC box and the coded data of the one image heif-enc wrote."""
    data = open(path, "rb").read()
    meta = next((p, s) for k, p, s in boxes(data) if k == b"meta")
    iprp = child(data, *meta, b"iprp", 12)
    ipco = child(data, *iprp, b"ipco")
    hvcc = child(data, *ipco, b"hvcC")
    iloc_pos, _ = child(data, *meta, b"iloc", 12)
    version = data[iloc_pos + 8]
    assert version in (0, 1)
    sizes = data[iloc_pos + 12]
    offset_size, length_size, base_size = sizes >> 4, sizes & 15, data[iloc_pos + 13] >> 4
    assert offset_size == 4 and length_size == 4 and base_size in (0, 4)

    def number(at, size):
        return (struct.unpack(">I", data[at:at + 4])[0] if size == 4 else 0), at + size

    pos = iloc_pos + 16 + 2 + (2 if version == 1 else 0) + 2  # item_ID, construction, data_reference_index
    base, pos = number(pos, base_size)
    extents = struct.unpack(">H", data[pos:pos + 2])[0]
    assert extents == 1
    offset, length = struct.unpack(">II", data[pos + 2:pos + 10])
    offset += base
    return data[hvcc[0]:hvcc[0] + hvcc[1]], data[offset:offset + length]


def box(kind, body):
    return struct.pack(">I4s", 8 + len(body), kind) + body


def full(kind, version, flags, body):
    return box(kind, struct.pack(">I", version << 24 | flags) + body)


def grid_file(tiles, columns, rows, tile_width, tile_height, width, height, references=None):
    """A HEIC whose primary image is a grid of `tiles` ([(hvcC, data)]), laid out by `references`
    (the tile index of each cell, row by row; every tile once by default)."""
    references = references if references is not None else list(range(len(tiles)))
    grid_id, first_tile = 1, 2
    grid_data = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    infe = [full(b"infe", 2, 0, struct.pack(">HH4s", grid_id, 0, b"grid") + b"\0")]
    infe += [full(b"infe", 2, 1, struct.pack(">HH4s", first_tile + i, 0, b"hvc1") + b"\0") for i in range(len(tiles))]
    iinf = full(b"iinf", 0, 0, struct.pack(">H", len(infe)) + b"".join(infe))
    dimg = box(b"dimg", struct.pack(">HH", grid_id, len(references))
               + b"".join(struct.pack(">H", first_tile + r) for r in references))
    iref = full(b"iref", 0, 0, dimg)
    properties = [full(b"ispe", 0, 0, struct.pack(">II", width, height)),
                  full(b"ispe", 0, 0, struct.pack(">II", tile_width, tile_height))]
    hvcc_index = {}
    for hvcc, _ in tiles:
        if hvcc not in hvcc_index:
            properties.append(hvcc)
            hvcc_index[hvcc] = len(properties)
    ipco = box(b"ipco", b"".join(properties))
    entries = [struct.pack(">HB", grid_id, 1) + bytes([1])]
    entries += [struct.pack(">HB", first_tile + i, 2) + bytes([0x80 | hvcc_index[h], 2]) for i, (h, _) in enumerate(tiles)]
    ipma = full(b"ipma", 0, 0, struct.pack(">I", len(entries)) + b"".join(entries))
    iprp = box(b"iprp", ipco + ipma)
    hdlr = full(b"hdlr", 0, 0, struct.pack(">I4s12x", 0, b"pict") + b"\0")
    pitm = full(b"pitm", 0, 0, struct.pack(">H", grid_id))
    ftyp = box(b"ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heic")
    payloads = [grid_data] + [d for _, d in tiles]

    def meta_with(offsets):
        items = b"".join(struct.pack(">HHHII", item, 0, 1, offset, len(payload))
                         for item, offset, payload in zip(range(1, len(payloads) + 1), offsets, payloads))
        iloc = full(b"iloc", 0, 0, bytes([0x44, 0x00]) + struct.pack(">H", len(payloads)) + items)
        return full(b"meta", 0, 0, hdlr + pitm + iloc + iinf + iref + iprp)

    # Items with the same data share it.
    head = len(ftyp) + len(meta_with([0] * len(payloads))) + 8
    offsets, at, stored, placed = [], head, [], {}
    for payload in payloads:
        if payload not in placed:
            placed[payload] = at
            stored.append(payload)
            at += len(payload)
        offsets.append(placed[payload])
    return ftyp + meta_with(offsets) + box(b"mdat", b"".join(stored))


def single_file(hvcc, data, width, height, properties, exif=None):
    """A HEIC of one image with `properties` (boxes) associated with it after its hvcC and ispe,
    and with an Exif item describing it when `exif` (TIFF data) is given."""
    ispe = full(b"ispe", 0, 0, struct.pack(">II", width, height))
    ipco = box(b"ipco", hvcc + ispe + b"".join(properties))
    count = 2 + len(properties)
    ipma = full(b"ipma", 0, 0, struct.pack(">IHB", 1, 1, count)
                + bytes([0x81, 0x02] + [0x80 | (3 + i) for i in range(len(properties))]))
    infe = [full(b"infe", 2, 0, struct.pack(">HH4s", 1, 0, b"hvc1") + b"\0")]
    payloads = [data]
    iref = b""
    if exif is not None:
        infe.append(full(b"infe", 2, 0, struct.pack(">HH4s", 2, 0, b"Exif") + b"\0"))
        payloads.append(struct.pack(">I", 0) + exif)  # no offset to the TIFF header
        iref = full(b"iref", 0, 0, box(b"cdsc", struct.pack(">HHH", 2, 1, 1)))
    iinf = full(b"iinf", 0, 0, struct.pack(">H", len(infe)) + b"".join(infe))
    hdlr = full(b"hdlr", 0, 0, struct.pack(">I4s12x", 0, b"pict") + b"\0")
    pitm = full(b"pitm", 0, 0, struct.pack(">H", 1))
    ftyp = box(b"ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heic")

    def meta_with(offsets):
        items = b"".join(struct.pack(">HHHII", i + 1, 0, 1, offset, len(payload))
                         for i, (offset, payload) in enumerate(zip(offsets, payloads)))
        iloc = full(b"iloc", 0, 0, bytes([0x44, 0x00]) + struct.pack(">H", len(payloads)) + items)
        return full(b"meta", 0, 0, hdlr + pitm + iloc + iinf + iref + box(b"iprp", ipco + ipma))

    offsets, at = [], len(ftyp) + len(meta_with([0] * len(payloads))) + 8
    for payload in payloads:
        offsets.append(at)
        at += len(payload)
    return ftyp + meta_with(offsets) + box(b"mdat", b"".join(payloads))


def exif_orientation(value):
    """Little-endian TIFF data with one directory holding only the orientation tag."""
    return b"II*\0" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, value, 0) + struct.pack("<I", 0)


def tiles_of(image, tile, scratch, quality="90"):
    parts = []
    for top in range(0, image.height, tile):
        for left in range(0, image.width, tile):
            piece = os.path.join(scratch, "tile.png")
            image.crop((left, top, left + tile, top + tile)).save(piece)
            coded = os.path.join(scratch, "tile.heic")
            subprocess.run(["heif-enc", "-q", quality, piece, "-o", coded], check=True, stdout=subprocess.DEVNULL)
            parts.append(tile_parts(coded))
    return parts


def main():
    with tempfile.TemporaryDirectory() as scratch:
        rgb, rgba, deep = (os.path.join(scratch, n) for n in ("rgb.png", "rgba.png", "deep.png"))
        photo(False).save(rgb)
        photo(True).save(rgba)
        write_png16(deep, WIDTH, HEIGHT)
        variants = {
            "rgb8.heic": (rgb, []),
            "alpha8.heic": (rgba, []),
            "deep10.heic": (deep, ["-b", "10"]),
            "rgb8.avif": (rgb, ["-A"]),
            "alpha8.avif": (rgba, ["-A"]),
            "deep10.avif": (deep, ["-A", "-b", "10", "-p", "chroma=422"]),  # aom asserts at 4:2:0
            "deep12.avif": (deep, ["-A", "-b", "12"]),
        }
        for name, (source, options) in variants.items():
            enc(source, os.path.join(HERE, name), *options)
        # 2 x 2 tiles of 64 x 64 over a 120 x 100 picture: the grid crops the right and bottom tiles.
        padded = Image.new("RGB", (128, 128), (0, 0, 0))
        padded.paste(photo(False), (0, 0))
        tiles = tiles_of(padded, 64, scratch)
        with open(os.path.join(HERE, "grid.heic"), "wb") as f:
            f.write(grid_file(tiles, 2, 2, 64, 64, WIDTH, HEIGHT))
        # irot turns anticlockwise by quarter turns; imir mirrors about a vertical (0) or
        # horizontal (1) axis, after irot.
        hvcc, coded = tile_parts(os.path.join(HERE, "rgb8.heic"))
        turned = {"irot-1": [box(b"irot", b"\1")], "imir-0": [box(b"imir", b"\0")],
                  "irot-3-imir-1": [box(b"irot", b"\3"), box(b"imir", b"\1")],
                  # colr nclx: Display P3 primaries, sRGB's curve, BT.601 matrix, full range (the
                  # values heif-enc codes with; its nclx options wrote no box)
                  "nclx-p3": [box(b"colr", b"nclx" + struct.pack(">HHHB", 12, 13, 6, 0x80))]}
        for name, properties in turned.items():
            with open(os.path.join(HERE, name + ".heic"), "wb") as f:
                f.write(single_file(hvcc, coded, WIDTH, HEIGHT, properties))
        # EXIF orientation 6 beside no irot: the picture stays as stored (its twin is rgb8.bmp).
        with open(os.path.join(HERE, "exif-6.heic"), "wb") as f:
            f.write(single_file(hvcc, coded, WIDTH, HEIGHT, [], exif_orientation(6)))
        for name in list(variants) + ["grid.heic"] + [name + ".heic" for name in turned]:
            stem = os.path.join(HERE, name)
            bits = 12 if "12" in name else 10 if "10" in name else 8
            twin(stem, stem.rsplit(".", 1)[0] + ("-avif" if name.endswith(".avif") else "") + ".bmp", bits)
        # The nclx picture's twin: its pixels converted from Display P3 to sRGB by Pillow's
        # ImageCms (relative colorimetric, black-point compensation).
        untagged = os.path.join(HERE, "nclx-p3-untagged.bmp")
        os.rename(os.path.join(HERE, "nclx-p3.bmp"), untagged)
        p3 = ImageCms.ImageCmsProfile(os.path.join(HERE, "..", "colour", "display-p3.icc"))
        ImageCms.profileToProfile(
            Image.open(untagged), p3, ImageCms.createProfile("sRGB"),
            renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC, outputMode="RGB",
            flags=ImageCms.FLAGS["BLACKPOINTCOMPENSATION"]).save(os.path.join(HERE, "nclx-p3-srgb.bmp"))
        # Hostile: one tile laid out 100 x 100 times (thousands of decodes), a size over the limits.
        one = tiles[:1]
        with open(os.path.join(HERE, "huge-grid.heic"), "wb") as f:
            f.write(grid_file(one, 100, 100, 64, 64, 6400, 6400, [0] * 10000))
        with open(os.path.join(HERE, "many-tiles.heic"), "wb") as f:
            f.write(grid_file(one * 2500, 50, 50, 64, 64, 3200, 3200))
        with open(os.path.join(HERE, "huge-size.heic"), "wb") as f:
            f.write(grid_file(one, 1, 1, 64, 64, 30000, 30000).replace(
                struct.pack(">II", 64, 64), struct.pack(">II", 30000, 30000), 1))
        # rgb8.avif with the ftyp box of a sequence (avis, msf1, miaf: no still-image brand): the meta box
        # still holds its primary image. heif-convert refuses it; its twin is rgb8-avif.bmp.
        data = open(os.path.join(HERE, "rgb8.avif"), "rb").read()
        ftyp = box(b"ftyp", b"avis" + struct.pack(">I", 0) + b"avismsf1miaf")
        assert len(ftyp) == struct.unpack(">I", data[:4])[0]
        with open(os.path.join(HERE, "sequence.avif"), "wb") as f:
            f.write(ftyp + data[len(ftyp):])
        data = open(os.path.join(HERE, "rgb8.heic"), "rb").read()
        with open(os.path.join(HERE, "truncated.heic"), "wb") as f:
            f.write(data[:len(data) * 2 // 3])


if __name__ == "__main__":
    main()
