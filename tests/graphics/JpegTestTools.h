// Helpers for the JPEG tests: pictures encoded in-process with chosen sampling, scans and
// restarts; running libjpeg-turbo's command-line tools for reference output; reading PNM files.
#pragma once

#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/Types.h"

#include <cstdio>
#include <jpeglib.h>

#include "support/ChildProcess.h"
#include "support/Platform.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kv::test {

// A colourful pattern with sharp colour edges and noise, so that chroma upsampling and
// quantization show at every pixel.
inline std::uint32_t PatternPixel(int x, int y)
{
    std::uint32_t hash = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    const unsigned red = unsigned(x * 255 / 97 + (hash & 31)) & 0xFF;
    const unsigned green = ((x / 5 + y / 3) % 2 ? 220 : 30) + (hash >> 8 & 15);
    const unsigned blue = unsigned(y * 255 / 61) & 0xFF;
    return RGB(red, green, blue);
}

struct JpegRecipe {
    int width = 64;
    int height = 48;
    int components = 3; // 1: greyscale
    int lumaH = 2; // sampling of the first component; the others are 1×1
    int lumaV = 2;
    bool progressive = false;
    int restartRows = 0; // restart marker every this many MCU rows
    int restartMcus = 0; // restart marker every this many MCUs
    std::vector<jpeg_scan_info> scans {}; // a scan script of its own (progressive or sequential)
};

// Encodes the pattern with libjpeg's defaults and the recipe's choices (quality 75).
inline std::vector<std::uint8_t> MakeJpeg(const JpegRecipe& recipe)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(recipe.width);
    info.image_height = JDIMENSION(recipe.height);
    info.input_components = recipe.components;
    info.in_color_space = recipe.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    info.comp_info[0].h_samp_factor = recipe.lumaH;
    info.comp_info[0].v_samp_factor = recipe.lumaV;
    info.restart_in_rows = recipe.restartRows;
    info.restart_interval = JDIMENSION(recipe.restartMcus);
    if (recipe.progressive)
        jpeg_simple_progression(&info);
    if (!recipe.scans.empty()) {
        info.scan_info = recipe.scans.data();
        info.num_scans = int(recipe.scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(recipe.width) * std::size_t(recipe.components));
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) {
            const std::uint32_t pixel = PatternPixel(x, y);
            if (recipe.components == 1) {
                row[std::size_t(x)] = JSAMPLE((RedOf(pixel) + GreenOf(pixel) + BlueOf(pixel)) / 3);
            } else {
                row[std::size_t(3 * x)] = JSAMPLE(RedOf(pixel));
                row[std::size_t(3 * x + 1)] = JSAMPLE(GreenOf(pixel));
                row[std::size_t(3 * x + 2)] = JSAMPLE(BlueOf(pixel));
            }
        }
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// The offset of the first marker 0xFF `code` at or after `from`, or npos.
inline std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t code, std::size_t from = 0)
{
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    return std::string::npos;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // Creating a folder that exists fails, so the name that is created is ours alone.
        static std::mt19937_64 random {std::random_device {}()};
        while (m_path.empty()) {
            const auto candidate
                = std::filesystem::temp_directory_path() / ("kelvane-jpeg-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                m_path = candidate;
        }
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Runs a program found on PATH with the arguments (no shell); its output is discarded. Returns
// its exit status, or nothing when it could not be started.
inline std::optional<int> RunProgram(const std::vector<std::string>& arguments)
{
    ChildProcess child({.program = arguments[0], .arguments = {arguments.begin() + 1, arguments.end()}});
    if (!child.Started())
        return std::nullopt;
    return child.Wait().value_or(-1);
}

// libjpeg-turbo's tools are Linux programs: a Windows test has none.
inline bool ProgramAvailable(const std::string& name)
{
    return !OnWindows && RunProgram({"sh", "-c", "command -v " + name}) == 0;
}

// A binary PNM picture (P5 grey or P6 colour, 8 bits) as 0x00RRGGBB pixels.
struct PnmPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

inline std::optional<PnmPicture> ReadPnm(const std::vector<std::uint8_t>& bytes)
{
    std::size_t pos = 0;
    auto number = [&]() -> long {
        while (pos < bytes.size() && std::isspace(bytes[pos]))
            ++pos;
        long value = 0;
        while (pos < bytes.size() && std::isdigit(bytes[pos]))
            value = value * 10 + (bytes[pos++] - '0');
        return value;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return std::nullopt;
    const int channels = bytes[1] == '6' ? 3 : 1;
    pos = 2;
    PnmPicture picture;
    picture.width = int(number());
    picture.height = int(number());
    if (number() != 255)
        return std::nullopt;
    ++pos; // the one whitespace byte before the samples
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    if (bytes.size() - pos < count * channels)
        return std::nullopt;
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* sample = &bytes[pos + i * channels];
        picture.pixels[i] = channels == 3 ? RGB(sample[0], sample[1], sample[2]) : sample[0] * 0x010101u;
    }
    return picture;
}

// The pixels that a draw of `region` gets from the picture.
inline std::vector<std::uint32_t> DrawnPixels(TJPEGImage& image, const TRect& region)
{
    std::vector<std::uint32_t> pixels(std::size_t(region.Width()) * std::size_t(region.Height()), 0xDEADBEEF);
    image.ReadRegion(region, pixels.data(), region.Width());
    return pixels;
}

// The part `region` of a picture stored row after row with the given width.
inline std::vector<std::uint32_t> Crop(
    const std::vector<std::uint32_t>& pixels, int width, const TRect& region)
{
    std::vector<std::uint32_t> part;
    part.reserve(std::size_t(region.Width()) * std::size_t(region.Height()));
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            part.push_back(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    return part;
}

// A 40×24 progressive JPEG whose second scan asks for coefficients 5 to 2: libjpeg rejects the
// progression when it reads the scans, before any row comes out.
inline std::vector<std::uint8_t> ProgressiveJpegWithBadSecondScan()
{
    auto bytes = MakeJpeg({.width = 40, .height = 24, .progressive = true});
    const std::size_t secondScan = FindMarker(bytes, 0xDA, FindMarker(bytes, 0xDA) + 2);
    if (secondScan == std::string::npos)
        return {};
    const std::size_t spectral = secondScan + 4 + 1 + 2 * bytes[secondScan + 4];
    bytes[spectral] = 5;
    bytes[spectral + 1] = 2;
    return bytes;
}

} // namespace kv::test
