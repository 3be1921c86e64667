#!/usr/bin/python3
"""Makes the colour tests' pictures and their sRGB twins (see README.md): run from anywhere with
Debian's python3-pil and liblcms2-2; the outputs are committed."""
import ctypes
import io
import os
import struct

from PIL import Image, ImageCms, ImageDraw, PngImagePlugin

here = os.path.dirname(os.path.abspath(__file__))
lcms = ctypes.CDLL("liblcms2.so.2")


class xyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


class xyYTriple(ctypes.Structure):
    _fields_ = [("Red", xyY), ("Green", xyY), ("Blue", xyY)]


lcms.cmsBuildParametricToneCurve.restype = ctypes.c_void_p
lcms.cmsBuildParametricToneCurve.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_double)]
lcms.cmsCreateRGBProfile.restype = ctypes.c_void_p
lcms.cmsCreateRGBProfile.argtypes = [ctypes.POINTER(xyY), ctypes.POINTER(xyYTriple), ctypes.c_void_p * 3]
lcms.cmsCreateGrayProfile.restype = ctypes.c_void_p
lcms.cmsCreateGrayProfile.argtypes = [ctypes.POINTER(xyY), ctypes.c_void_p]
lcms.cmsMLUalloc.restype = ctypes.c_void_p
lcms.cmsMLUalloc.argtypes = [ctypes.c_void_p, ctypes.c_uint]
lcms.cmsMLUsetASCII.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
lcms.cmsWriteTag.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
lcms.cmsSaveProfileToMem.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint)]
lcms.cmsCloseProfile.argtypes = [ctypes.c_void_p]
lcms.cmsSetProfileVersion.argtypes = [ctypes.c_void_p, ctypes.c_double]

DescriptionTag = 0x64657363  # 'desc'
D65 = xyY(0.3127, 0.3290, 1.0)


def SrgbCurve():
    params = (ctypes.c_double * 5)(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045)
    return lcms.cmsBuildParametricToneCurve(None, 4, params)


def PowerCurve(gamma):
    return lcms.cmsBuildParametricToneCurve(None, 1, (ctypes.c_double * 1)(gamma))


def Saved(profile, description):
    mlu = lcms.cmsMLUalloc(None, 1)
    lcms.cmsMLUsetASCII(mlu, b"en", b"US", description.encode())
    lcms.cmsWriteTag(profile, DescriptionTag, mlu)
    lcms.cmsSetProfileVersion(profile, 4.3)
    size = ctypes.c_uint(0)
    lcms.cmsSaveProfileToMem(profile, None, ctypes.byref(size))
    buffer = ctypes.create_string_buffer(size.value)
    lcms.cmsSaveProfileToMem(profile, buffer, ctypes.byref(size))
    lcms.cmsCloseProfile(profile)
    return buffer.raw[: size.value]


def DisplayP3():
    primaries = xyYTriple(xyY(0.680, 0.320, 1), xyY(0.265, 0.690, 1), xyY(0.150, 0.060, 1))
    curve = SrgbCurve()
    curves = (ctypes.c_void_p * 3)(curve, curve, curve)
    # Named as sRGB on purpose: the name must not decide.
    return Saved(lcms.cmsCreateRGBProfile(ctypes.byref(D65), ctypes.byref(primaries), curves), "sRGB")


def LinearGrey():
    return Saved(lcms.cmsCreateGrayProfile(ctypes.byref(D65), PowerCurve(1.0)), "Linear grey")


def FromChunks(gamma, primaries):
    """The profile that PNG's gAMA and cHRM describe, as browsers read them: a pure power curve of
    1 / gAMA and cHRM's primaries with D65."""
    curve = PowerCurve(1 / gamma)
    if primaries is None:
        return Saved(lcms.cmsCreateGrayProfile(ctypes.byref(D65), curve), "gAMA")
    triple = xyYTriple(*(xyY(x, y, 1) for x, y in primaries))
    curves = (ctypes.c_void_p * 3)(curve, curve, curve)
    return Saved(lcms.cmsCreateRGBProfile(ctypes.byref(D65), ctypes.byref(triple), curves), "gAMA cHRM")


def SavedWithChunks(picture, name, gamma, primaries):
    """A PNG with gAMA (and cHRM when there are primaries), and its sRGB twin as a bitmap."""
    info = PngImagePlugin.PngInfo()
    info.add(b"gAMA", struct.pack(">I", round(gamma * 100000)))
    if primaries is not None:
        values = [(0.3127, 0.3290)] + list(primaries)
        info.add(b"cHRM", b"".join(struct.pack(">II", round(x * 100000), round(y * 100000)) for x, y in values))
    picture.save(os.path.join(here, name), pnginfo=info)
    profile = ImageCms.ImageCmsProfile(io.BytesIO(FromChunks(gamma, primaries)))
    converted = ImageCms.profileToProfile(
        Image.open(os.path.join(here, name)), profile, ImageCms.createProfile("sRGB"),
        renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC, outputMode="RGB",
        flags=ImageCms.FLAGS["BLACKPOINTCOMPENSATION"])
    converted.save(os.path.join(here, name.replace(".png", "-srgb.bmp")))


def Colourful(width, height):
    """Saturated hues across, lighter to darker down, and a row of pure patches at the bottom."""
    picture = Image.new("HSV", (width, height))
    pixels = picture.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = (x * 255 // width, 255 - (y * 128 // height) if y < height // 2 else 255,
                            255 if y < height // 2 else 255 - (y - height // 2) * 200 // height)
    picture = picture.convert("RGB")
    draw = ImageDraw.Draw(picture)
    patches = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255), (255, 0, 255), (255, 255, 0),
               (128, 128, 128), (255, 255, 255), (0, 0, 0), (180, 90, 140)]
    side = width // len(patches)
    for i, colour in enumerate(patches):
        draw.rectangle([i * side, height - side, (i + 1) * side - 1, height - 1], fill=colour)
    return picture


def Twin(jpeg, name):
    """The tagged JPEG as Pillow decodes it, converted to sRGB through its own profile by Little
    CMS (relative colorimetric, black-point compensation), as a bitmap."""
    picture = Image.open(jpeg)
    profile = ImageCms.ImageCmsProfile(io.BytesIO(picture.info["icc_profile"]))
    srgb = ImageCms.createProfile("sRGB")
    converted = ImageCms.profileToProfile(
        picture, profile, srgb, renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC,
        outputMode="RGB", flags=ImageCms.FLAGS["BLACKPOINTCOMPENSATION"])
    converted.save(os.path.join(here, name))


def main():
    width, height = 192, 144
    p3 = DisplayP3()
    with open(os.path.join(here, "display-p3.icc"), "wb") as f:
        f.write(p3)
    grey = LinearGrey()
    with open(os.path.join(here, "linear-grey.icc"), "wb") as f:
        f.write(grey)
    with open("/usr/share/color/icc/colord/AdobeRGB1998.icc", "rb") as f:
        adobe = f.read()
    with open(os.path.join(here, "srgb-built-in.icc"), "wb") as f:
        f.write(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    picture = Colourful(width, height)
    options = dict(quality=95, subsampling=0)
    for name, profile in [("display-p3.jpg", p3), ("adobe-rgb.jpg", adobe)]:
        picture.save(os.path.join(here, name), icc_profile=profile, **options)
        Twin(os.path.join(here, name), name.replace(".jpg", "-srgb.bmp"))
    picture.save(os.path.join(here, "untagged.jpg"), **options)
    picture.convert("L").save(os.path.join(here, "linear-grey.jpg"), icc_profile=grey, quality=95)
    Twin(os.path.join(here, "linear-grey.jpg"), "linear-grey-srgb.bmp")
    SavedWithChunks(picture, "p3-chunks.png", 0.45455, [(0.680, 0.320), (0.265, 0.690), (0.150, 0.060)])
    SavedWithChunks(picture.convert("L"), "linear-grey-chunk.png", 1.0, None)
    # libjpeg-turbo's own Adobe CMYK test picture with its CMYK test profile (public test material).
    cmyk = os.path.join(here, "../external/corpus/jpeg/libjpeg-turbo-seed/"
                        "testorig_rot180_cmyk_411_q50_opt_rst1B_test1icc.jpg")
    Twin(cmyk, "cmyk-profile-srgb.bmp")


def BrokenProfiles():
    """JPEG fixtures whose profiles cannot be used (each framed as untagged.jpg is), and the seeds
    of fuzz/fuzz_colour_profile.cpp: a byte saying what the pixels are, then the profile."""
    root = os.path.join(here, "../../..")
    p3 = open(os.path.join(here, "display-p3.icc"), "rb").read()
    tags = struct.unpack(">I", p3[128:132])[0]
    outside = bytearray(p3)  # every tag said to lie far beyond the profile's end
    for tag in range(tags):
        outside[132 + 12 * tag + 4] = 0x7F
    jpeg = open(os.path.join(here, "untagged.jpg"), "rb").read()

    def Segment(piece, number, count):
        return b"\xff\xe2" + struct.pack(">H", 16 + len(piece)) + b"ICC_PROFILE\0" + bytes([number, count]) + piece

    fixtures = {
        "profile-truncated.jpg": Segment(p3[:300], 1, 1),
        "profile-missing-piece.jpg": Segment(p3[: len(p3) // 2], 1, 2),
        "profile-tags-outside.jpg": Segment(bytes(outside), 1, 1),
    }
    for name, segment in fixtures.items():
        with open(os.path.join(root, "tests/data/fuzz/jpeg", name), "wb") as f:
            f.write(jpeg[:2] + segment + jpeg[2:])

    def Profile(path):
        return Image.open(os.path.join(root, path)).info["icc_profile"]

    def Chunks(*values):
        return b"".join(struct.pack("<I", round(value * 100000)) for value in values)

    grey = open(os.path.join(here, "linear-grey.icc"), "rb").read()
    seeds = {
        "display-p3": b"\0" + p3,
        "linear-grey": b"\1" + grey,
        "srgb-built-in": b"\0" + open(os.path.join(here, "srgb-built-in.icc"), "rb").read(),
        "hp-srgb": b"\0" + Profile("tests/data/external/corpus/jpeg/pillow/pil_sample_rgb.jpg"),
        "adobe-rgb": b"\0" + Profile("tests/data/colour/adobe-rgb.jpg"),
        "lut-rgb": b"\0" + Profile("tests/data/external/corpus/jpeg/libjpeg-turbo-seed/"
                                   "testorig_rgb_444_floatdct_q100_test3icc.jpg"),
        "display-p3-truncated": b"\0" + p3[:300],
        "display-p3-tags-outside": b"\0" + bytes(outside),
        "display-p3-on-cmyk": b"\2" + p3,
        "grey-on-rgb": b"\0" + grey,
        "gamma": b"\x80" + Chunks(0.45455, 0, 0, 0, 0, 0, 0, 0, 0),
        "gamma-and-p3-primaries": b"\xa0" + Chunks(0.45455, 0.3127, 0.329, 0.68, 0.32, 0.265, 0.69, 0.15, 0.06),
        "grey-gamma": b"\x81" + Chunks(1.0, 0, 0, 0, 0, 0, 0, 0, 0),
    }
    folder = os.path.join(root, "fuzz/seeds/colour_profile")
    os.makedirs(folder, exist_ok=True)
    for name, seed in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seed)


main()
BrokenProfiles()
