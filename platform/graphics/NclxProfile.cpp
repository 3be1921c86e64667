// nclx colours as a Little CMS profile, saved as ICC bytes for the picture record.
#include "platform/graphics/NclxProfile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>
#include <optional>

namespace kv {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct ToneCurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};

bool Chromaticity(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= 1 && y > 0 && y <= 1;
}

// The decoding curve of an H.273 transfer characteristic, as Little CMS's parametric type and
// parameters (type 4: Y = (aX + b)^g above d, cX below).
struct Curve {
    int type;
    cmsFloat64Number parameters[5];
};

std::optional<Curve> CurveOf(int transfer)
{
    switch (transfer) {
    case 2: // unspecified: sRGB's, as for an untagged picture
    case 13: // IEC 61966-2-1
        return Curve {4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}};
    case 1: // BT.709, BT.601 and BT.2020 share the inverse of one camera curve
    case 6:
    case 14:
    case 15:
        return Curve {4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081}};
    case 4: // BT.470 System M
        return Curve {1, {2.2}};
    case 5: // BT.470 System B, G
        return Curve {1, {2.8}};
    case 8:
        return Curve {1, {1.0}};
    default: // PQ, HLG, logarithmic and the rest: not pictures for an sRGB screen as they are
        return std::nullopt;
    }
}

bool IsSrgb(const NclxColours& c)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.0005; };
    return (c.transfer == 2 || c.transfer == 13) && near(c.redX, 0.64) && near(c.redY, 0.33)
        && near(c.greenX, 0.30) && near(c.greenY, 0.60) && near(c.blueX, 0.15) && near(c.blueY, 0.06)
        && near(c.whiteX, 0.3127) && near(c.whiteY, 0.3290);
}

} // namespace

std::vector<std::uint8_t> IccProfileOfNclx(const NclxColours& c)
{
    if (IsSrgb(c))
        return {};
    const std::optional<Curve> curve = CurveOf(c.transfer);
    if (!curve || !Chromaticity(c.redX, c.redY) || !Chromaticity(c.greenX, c.greenY)
        || !Chromaticity(c.blueX, c.blueY) || !Chromaticity(c.whiteX, c.whiteY))
        return {};
    const std::unique_ptr<cmsToneCurve, ToneCurveFreer> tone(
        cmsBuildParametricToneCurve(nullptr, curve->type, curve->parameters));
    if (!tone)
        return {};
    const cmsCIExyY white {c.whiteX, c.whiteY, 1};
    const cmsCIExyYTRIPLE primaries {{c.redX, c.redY, 1}, {c.greenX, c.greenY, 1}, {c.blueX, c.blueY, 1}};
    cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
    const std::unique_ptr<void, ProfileCloser> profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace kv
