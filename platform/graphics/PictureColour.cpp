// The colour step (PictureColour.h) through Little CMS 2: 8-bit transforms on the pixels as the
// pipeline keeps them, in place, row by row. Only the region that is framed is converted.
#include "platform/graphics/PictureColour.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

namespace {

static_assert(
    std::endian::native == std::endian::little, "the formats below are the bytes of 0x00RRGGBB in memory");

// The pipeline's pixels as Little CMS reads them: 0x00RRGGBB is B, G, R, 0 in memory; a grey
// pixel's blue byte is its level; 0xCCMMYYKK is K, Y, M, C, each inverted (0 is full ink).
constexpr cmsUInt32Number RgbPixels = TYPE_BGRA_8;
constexpr cmsUInt32Number GreyPixels = COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1);
constexpr cmsUInt32Number CmykPixels = TYPE_KYMC_8 | FLAVOR_SH(1);

constexpr cmsUInt32Number Intent = INTENT_RELATIVE_COLORIMETRIC;
// No one-pixel cache: a transform may then serve several threads at once.
constexpr cmsUInt32Number TransformFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

// A profile leaves sRGB as it is when no colour of the test grid moves this far (in 8-bit units,
// computed exactly). Half a unit would be "no 8-bit value changes"; the common sRGB profiles
// (HP's of 1998, with a 1024-entry curve) move a few saturated greens by 0.52 of a unit from
// Little CMS's own sRGB. Profiles that move colours by a whole unit are converted.
constexpr double SrgbTolerance = 0.6;

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

struct ToneCurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using ToneCurve = std::unique_ptr<cmsToneCurve, ToneCurveFreer>;

cmsColorSpaceSignature ColourSpaceOf(PictureColours colours)
{
    switch (colours) {
    case PictureColours::Grey:
        return cmsSigGrayData;
    case PictureColours::Cmyk:
        return cmsSigCmykData;
    case PictureColours::Rgb:
        break;
    }
    return cmsSigRgbData;
}

cmsUInt32Number PixelFormatOf(PictureColours colours)
{
    switch (colours) {
    case PictureColours::Grey:
        return GreyPixels;
    case PictureColours::Cmyk:
        return CmykPixels;
    case PictureColours::Rgb:
        break;
    }
    return RgbPixels;
}

// The embedded profile, when it describes the picture's colours and can take them to the
// profile connection space.
Profile EmbeddedProfile(const PictureRecord& record)
{
    const std::vector<std::uint8_t>& bytes = record.colourProfile;
    if (bytes.empty() || bytes.size() > MaximumColourProfileSize)
        return {};
    Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    if (!profile || cmsGetColorSpace(profile.get()) != ColourSpaceOf(record.colours))
        return {};
    switch (cmsGetDeviceClass(profile.get())) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
        return profile;
    default: // device links, abstract and named-colour profiles describe no picture's colours
        return {};
    }
}

bool Chromaticity(double x, double y)
{
    return x >= 0 && x <= 1 && y > 0 && y <= 1;
}

// PNG's gAMA and cHRM as a profile, as browsers take them: the primaries and white point of
// cHRM (sRGB's without it), and a pure power curve of 1 / gAMA (sRGB's curve without it).
Profile ProfileOfChunks(const ColourChunks& chunks, PictureColours colours)
{
    if (chunks.srgb || colours == PictureColours::Cmyk)
        return {};
    const bool gamma = std::isfinite(chunks.gamma) && chunks.gamma > 0;
    const bool primaries = chunks.hasChromaticities && Chromaticity(chunks.whiteX, chunks.whiteY)
        && Chromaticity(chunks.redX, chunks.redY) && Chromaticity(chunks.greenX, chunks.greenY)
        && Chromaticity(chunks.blueX, chunks.blueY);
    if (!gamma && !primaries)
        return {};
    // A decoding exponent of more than 20 or less than 1/20 describes no real picture.
    if (gamma && (chunks.gamma < 0.05 || chunks.gamma > 20))
        return {};
    static constexpr cmsFloat64Number SrgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const cmsFloat64Number power[] = {1 / chunks.gamma};
    const ToneCurve curve(gamma ? cmsBuildParametricToneCurve(nullptr, 1, power)
                                : cmsBuildParametricToneCurve(nullptr, 4, SrgbCurve));
    if (!curve)
        return {};
    const cmsCIExyY white
        = primaries ? cmsCIExyY {chunks.whiteX, chunks.whiteY, 1} : cmsCIExyY {0.3127, 0.3290, 1};
    if (colours == PictureColours::Grey)
        return Profile(cmsCreateGrayProfile(&white, curve.get()));
    const cmsCIExyYTRIPLE rgb = primaries
        ? cmsCIExyYTRIPLE {{chunks.redX, chunks.redY, 1}, {chunks.greenX, chunks.greenY, 1},
            {chunks.blueX, chunks.blueY, 1}}
        : cmsCIExyYTRIPLE {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    return Profile(cmsCreateRGBProfile(&white, &rgb, curves));
}

// The fixed test grid: every 15th level of red, green and blue together, and every level of
// grey and of each primary alone.
const std::vector<double>& TestGrid()
{
    static const std::vector<double> grid = [] {
        std::vector<double> colours;
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15)
                    colours.insert(colours.end(), {r / 255.0, g / 255.0, b / 255.0});
        for (int channel = 0; channel < 4; ++channel)
            for (int level = 0; level < 256; ++level)
                for (int c = 0; c < 3; ++c)
                    colours.push_back(channel == 3 || channel == c ? level / 255.0 : 0.0);
        return colours;
    }();
    return grid;
}

// Whether converting the grid (its greys, for a grey profile) to sRGB moves no colour by more
// than the tolerance.
bool LeavesSrgbAlone(void* profile, void* srgb, PictureColours colours)
{
    const bool grey = colours == PictureColours::Grey;
    const Transform exact(cmsCreateTransform(
        profile, grey ? TYPE_GRAY_DBL : TYPE_RGB_DBL, srgb, TYPE_RGB_DBL, Intent, TransformFlags));
    if (!exact)
        return false;
    std::vector<double> input;
    if (grey)
        for (int level = 0; level < 256; ++level)
            input.push_back(level / 255.0);
    else
        input = TestGrid();
    const std::size_t count = grey ? input.size() : input.size() / 3;
    std::vector<double> output(count * 3);
    cmsDoTransform(exact.get(), input.data(), output.data(), cmsUInt32Number(count));
    for (std::size_t i = 0; i < output.size(); ++i) {
        const double expected = grey ? input[i / 3] : input[i];
        if (!(std::abs(output[i] - expected) * 255 <= SrgbTolerance))
            return false;
    }
    return true;
}

// How one record's pixels are converted: through `transform`, or (none) kept as they are, or for
// CMYK turned into RGB by the ink formula.
struct Conversion {
    Transform transform;
};

std::shared_ptr<const Conversion> MakeConversion(const PictureRecord& record)
{
    auto conversion = std::make_shared<Conversion>();
    Profile profile = EmbeddedProfile(record);
    if (!profile)
        profile = ProfileOfChunks(record.colourChunks, record.colours);
    if (!profile)
        return conversion;
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        return conversion;
    if (record.colours != PictureColours::Cmyk && LeavesSrgbAlone(profile.get(), srgb.get(), record.colours))
        return conversion;
    conversion->transform.reset(cmsCreateTransform(
        profile.get(), PixelFormatOf(record.colours), srgb.get(), RgbPixels, Intent, TransformFlags));
    return conversion;
}

// The conversion of the last record asked about: a picture is drawn more than once, and making
// a transform (the grid, a CMYK profile's tables) costs more than converting a crop.
std::shared_ptr<const Conversion> ConversionFor(const PictureRecord& record)
{
    static std::mutex mutex;
    static PictureColours lastColours = PictureColours::Rgb;
    static std::vector<std::uint8_t> lastProfile;
    static ColourChunks lastChunks;
    static std::shared_ptr<const Conversion> last;
    const std::lock_guard lock(mutex);
    if (last && lastColours == record.colours && lastChunks == record.colourChunks
        && lastProfile == record.colourProfile)
        return last;
    last = nullptr;
    std::shared_ptr<const Conversion> made = MakeConversion(record);
    lastColours = record.colours;
    lastChunks = record.colourChunks;
    lastProfile = record.colourProfile;
    last = made;
    return made;
}

// CMYK without a profile: each ink takes away its share of the light the black ink leaves.
void CmykByFormula(int width, int height, std::uint32_t* pixels, std::ptrdiff_t stride)
{
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t light = row[x];
            const std::uint32_t black = light & 0xFF;
            const auto channel = [&](int shift) { return (((light >> shift) & 0xFF) * black + 127) / 255; };
            row[x] = channel(24) << 16 | channel(16) << 8 | channel(8);
        }
    }
}

} // namespace

bool ConvertsThroughProfile(const PictureRecord& record)
{
    if (record.colourProfile.empty() && record.colourChunks == ColourChunks {})
        return false;
    return ConversionFor(record)->transform != nullptr;
}

void ConvertToSrgb(
    const PictureRecord& record, int width, int height, std::uint32_t* pixels, std::ptrdiff_t stride)
{
    if (width <= 0 || height <= 0)
        return;
    // Untagged pictures, the most common, make no conversion at all.
    const bool described = !record.colourProfile.empty() || record.colourChunks != ColourChunks {};
    const std::shared_ptr<const Conversion> conversion = described ? ConversionFor(record) : nullptr;
    if (!conversion || !conversion->transform) {
        if (record.colours == PictureColours::Cmyk)
            CmykByFormula(width, height, pixels, stride);
        return;
    }
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + y * stride;
        // In place: Little CMS reads each pixel before it writes it, and leaves the top byte.
        cmsDoTransform(conversion->transform.get(), row, row, cmsUInt32Number(width));
        for (int x = 0; x < width; ++x)
            row[x] &= 0x00FFFFFF;
    }
}

} // namespace kv
