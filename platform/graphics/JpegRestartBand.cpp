// Cuts the restart intervals that hold a band of rows out of a baseline JPEG stream, as a stream of its own.
// The headers are read up to the scan, the scan is searched for its restart markers (without
// decoding anything) up to the band's end, and only the band's intervals are copied.
#include "platform/graphics/JpegRestartBand.h"

#include "platform/graphics/JpegByteReader.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// A band whose compressed data grows beyond this is left to the whole decode, so that memory
// stays small whatever the region.
constexpr std::size_t MaximumBandBytes = std::size_t(8) << 20;
// Headers (tables, profiles, comments) beyond this are not copied.
constexpr std::size_t MaximumHeaderBytes = std::size_t(4) << 20;

constexpr std::uint8_t MarkerSOF0 = 0xC0, MarkerSOF1 = 0xC1, MarkerDHT = 0xC4, MarkerDAC = 0xCC;
constexpr std::uint8_t MarkerRST0 = 0xD0, MarkerRST7 = 0xD7, MarkerSOI = 0xD8, MarkerEOI = 0xD9;
constexpr std::uint8_t MarkerSOS = 0xDA, MarkerDRI = 0xDD, MarkerTEM = 0x01;

// What the headers say about the scan's layout.
struct Layout {
    int width = 0;
    int height = 0;
    std::size_t heightOffset = 0; // where the frame header's height is in the copied headers
    int maxH = 0;
    int maxV = 0;
    int components = 0;
    int restartInterval = 0; // in MCUs
};

// Copies the headers from SOI to the end of the first scan's header into `headers`, reading
// the layout on the way. False for anything but one interleaved Huffman scan of a picture of
// several components with a restart interval.
bool ReadHeaders(ByteReader& reader, std::vector<std::uint8_t>& headers, Layout& layout)
{
    std::uint8_t first = 0, second = 0;
    if (!reader.Next(first) || !reader.Next(second) || first != 0xFF || second != MarkerSOI)
        return false;
    headers = {0xFF, MarkerSOI};
    bool frameSeen = false;
    for (;;) {
        std::uint8_t byte = 0;
        if (!reader.Next(byte) || byte != 0xFF)
            return false;
        std::uint8_t marker = 0xFF;
        while (marker == 0xFF) // fill bytes before the marker
            if (!reader.Next(marker))
                return false;
        if (marker == MarkerSOI || marker == MarkerEOI || marker == MarkerTEM || marker == 0x00
            || (marker >= MarkerRST0 && marker <= MarkerRST7))
            return false;
        std::uint8_t lengthHigh = 0, lengthLow = 0;
        if (!reader.Next(lengthHigh) || !reader.Next(lengthLow))
            return false;
        const std::size_t length = std::size_t(lengthHigh) << 8 | lengthLow;
        if (length < 2 || headers.size() + length + 2 > MaximumHeaderBytes)
            return false;
        const std::size_t segmentStart = headers.size();
        headers.insert(headers.end(), {0xFF, marker, lengthHigh, lengthLow});
        for (std::size_t i = 2; i < length; ++i) {
            if (!reader.Next(byte))
                return false;
            headers.push_back(byte);
        }
        const std::uint8_t* payload = headers.data() + segmentStart + 4;
        const std::size_t payloadLength = length - 2;
        const auto word = [payload](std::size_t at) { return int(payload[at]) << 8 | payload[at + 1]; };

        if (marker == MarkerSOF0 || marker == MarkerSOF1) {
            if (frameSeen || payloadLength < 6 || payload[0] != 8)
                return false;
            frameSeen = true;
            layout.height = word(1);
            layout.width = word(3);
            layout.components = payload[5];
            layout.heightOffset = segmentStart + 4 + 1;
            if (layout.components < 2 || payloadLength != 6 + 3 * std::size_t(layout.components))
                return false;
            for (int c = 0; c < layout.components; ++c) {
                const int h = payload[6 + 3 * c + 1] >> 4;
                const int v = payload[6 + 3 * c + 1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return false;
                layout.maxH = std::max(layout.maxH, h);
                layout.maxV = std::max(layout.maxV, v);
            }
        } else if (marker >= 0xC2 && marker <= 0xCF && marker != MarkerDHT && marker != MarkerDAC) {
            return false; // progressive, lossless, hierarchical or arithmetic-coded
        } else if (marker == MarkerDRI) {
            if (payloadLength != 2)
                return false;
            layout.restartInterval = word(0);
        } else if (marker == MarkerSOS) {
            // One scan holding every component: the only scan of a sequential picture.
            return frameSeen && payloadLength >= 1 && payload[0] == layout.components && layout.width > 0
                && layout.height > 0 && layout.restartInterval > 0;
        }
    }
}

// Which restart intervals the band takes, in the library's MCU rows and intervals.
struct BandPlan {
    int firstRow = 0; // the band's first MCU row
    int endRow = 0; // the MCU row after the band's last
    bool reachesBottom = false; // the band ends with the picture
    std::int64_t intervals = 0; // restart intervals in the whole scan
    std::int64_t firstInterval = 0;
    std::int64_t endInterval = 0; // the interval after the band's last
    int mcuRows = 0;
    int mcuHeight = 0;
    int height = 0; // in pixels
};

// The MCU row above the needed rows [top, bottom) and the one below them, widened to interval
// boundaries. Nothing when the band would start at the picture's top (it gains nothing then).
std::optional<BandPlan> PlanBand(const Layout& layout, int top, int bottom)
{
    const int mcuWidth = 8 * layout.maxH;
    BandPlan plan;
    plan.mcuHeight = 8 * layout.maxV;
    const std::int64_t mcusPerRow = (layout.width + mcuWidth - 1) / mcuWidth;
    plan.mcuRows = (layout.height + plan.mcuHeight - 1) / plan.mcuHeight;
    const std::int64_t interval = layout.restartInterval;
    plan.intervals = (mcusPerRow * plan.mcuRows + interval - 1) / interval;

    plan.firstRow = std::max(0, top / plan.mcuHeight - 1);
    while (plan.firstRow > 0 && plan.firstRow * mcusPerRow % interval != 0)
        --plan.firstRow;
    if (plan.firstRow == 0)
        return std::nullopt;
    plan.endRow = std::min(plan.mcuRows, (bottom - 1) / plan.mcuHeight + 2);
    while (plan.endRow < plan.mcuRows && plan.endRow * mcusPerRow % interval != 0)
        ++plan.endRow;
    plan.reachesBottom = plan.endRow == plan.mcuRows;
    plan.firstInterval = plan.firstRow * mcusPerRow / interval;
    plan.endInterval = plan.reachesBottom ? plan.intervals : plan.endRow * mcusPerRow / interval;
    plan.height = plan.reachesBottom ? layout.height - plan.firstRow * plan.mcuHeight
                                     : (plan.endRow - plan.firstRow) * plan.mcuHeight;
    return plan;
}

// Searches the scan for its restart markers and appends the band's intervals to `out`, their
// markers renumbered from RST0. 0xFF 0x00 is a data byte, further 0xFF bytes are fill, RSTn ends
// an interval and any other marker ends the scan; interval i is followed by RST(i mod 8). False
// when the markers are missing or out of order, the data end first, or the band grows too large.
bool CopyBandIntervals(ByteReader& reader, const BandPlan& plan, std::vector<std::uint8_t>& out)
{
    std::int64_t finished = 0; // intervals whose restart marker has been passed
    bool copying = false;
    for (;;) {
        std::span<const std::uint8_t> data = reader.Available();
        if (data.empty())
            return false; // the data end inside the scan
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(data.data(), 0xFF, data.size()));
        const std::size_t plain = found ? std::size_t(found - data.data()) : data.size();
        if (copying) {
            if (out.size() + plain > MaximumBandBytes)
                return false;
            out.insert(out.end(), data.data(), data.data() + plain);
        }
        reader.Advance(plain);
        if (!found)
            continue;
        reader.Advance(1);
        std::uint8_t code = 0;
        if (!reader.Next(code))
            return false;
        while (code == 0xFF) {
            if (copying)
                out.push_back(0xFF);
            if (!reader.Next(code))
                return false;
        }
        if (code == 0x00) {
            if (copying)
                out.insert(out.end(), {0xFF, 0x00});
            continue;
        }
        if (code < MarkerRST0 || code > MarkerRST7) {
            // The end of the scan: only a band that reaches the picture's bottom ends here, after
            // all its intervals.
            return copying && plan.reachesBottom && finished == plan.intervals - 1;
        }
        if (code - MarkerRST0 != finished % 8 || finished + 1 >= plan.intervals)
            return false;
        ++finished;
        if (finished == plan.firstInterval) {
            copying = true;
        } else if (copying) {
            if (finished == plan.endInterval)
                return true;
            out.insert(out.end(), {0xFF, std::uint8_t(MarkerRST0 + (finished - 1 - plan.firstInterval) % 8)});
        }
    }
}

// The three steps: the headers, the band's rows and intervals, the intervals themselves.
std::optional<RestartBand> Cut(ByteReader reader, int top, int bottom)
{
    if (top <= 0 || bottom <= top)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    Layout layout;
    if (!ReadHeaders(reader, out, layout) || bottom > layout.height)
        return std::nullopt;
    const std::optional<BandPlan> plan = PlanBand(layout, top, bottom);
    if (!plan)
        return std::nullopt;

    out[layout.heightOffset] = std::uint8_t(plan->height >> 8);
    out[layout.heightOffset + 1] = std::uint8_t(plan->height & 0xFF);
    // Room for the band at the file's average bytes per row and a quarter more, so that copying
    // rarely has to move what it copied.
    const std::uint64_t expected
        = reader.Size() / std::uint64_t(plan->mcuRows) * std::uint64_t(plan->endRow - plan->firstRow) * 5 / 4;
    out.reserve(out.size() + std::size_t(std::min<std::uint64_t>(expected, MaximumBandBytes)) + 2);

    if (!CopyBandIntervals(reader, *plan, out))
        return std::nullopt;
    out.insert(out.end(), {0xFF, MarkerEOI});
    return RestartBand {std::move(out), plan->firstRow * plan->mcuHeight};
}

} // namespace

std::optional<RestartBand> CutRestartBand(std::span<const std::uint8_t> bytes, int top, int bottom)
{
    return Cut(ByteReader(bytes), top, bottom);
}

std::optional<RestartBand> CutRestartBand(const ReadOnlyFile& file, int top, int bottom)
{
    return Cut(ByteReader(file), top, bottom);
}

} // namespace kv
