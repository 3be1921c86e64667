// Google Benchmark timings of the stages one run goes through, on pictures generated here:
// header parse, region decode (baseline, progressive, restart markers, a photo stored turned),
// compose, encode and the rows of an uncompressed bitmap file. The whole program is timed by
// compare.sh.
#include "bench/SyntheticPicture.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/JpegEncoder.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TJPEGImage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The picture size of the stage benchmarks: 24 megapixels, as a camera gives.
constexpr int PictureWidth = 6000;
constexpr int PictureHeight = 4000;
// The most of a picture the program ever shows, and the client area it saves.
constexpr int ShownWidth = 587;
constexpr int ShownHeight = 571;
constexpr int ClientSide = 600;

// Turned: baseline, stored a quarter turn from upright with EXIF orientation 6, as a phone held
// upright stores its photos; the program shows it upright.
enum class JpegKind { Baseline, Progressive, Restart, Turned };

// An EXIF segment's payload: a little-endian TIFF header and IFD0 holding only the orientation, 6.
constexpr JOCTET ExifOrientation6[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
    0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};

// Compresses the synthetic picture row by row (quality 90, 4:2:0), as a camera would.
std::vector<std::uint8_t> MakeJpeg(int width, int height, JpegKind kind)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (kind == JpegKind::Progressive)
        jpeg_simple_progression(&info);
    if (kind == JpegKind::Restart)
        info.restart_in_rows = 1;
    jpeg_start_compress(&info, TRUE);
    if (kind == JpegKind::Turned)
        jpeg_write_marker(&info, JPEG_APP0 + 1, ExifOrientation6, sizeof ExifOrientation6);
    const bench::SyntheticPicture picture(width, height);
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height) {
        picture.Row(int(info.next_scanline), row.data());
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(output, output + outputSize);
    std::free(output);
    return bytes;
}

// A file in the temporary folder that lives as long as the benchmark program.
class TemporaryFile {
public:
    TemporaryFile(const std::string& suffix, const std::vector<std::uint8_t>& bytes)
    {
        m_path = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp"))
            + "/kelvane-bench-" + std::to_string(getpid()) + suffix;
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()
            || std::fclose(file) != 0)
            std::abort();
    }
    ~TemporaryFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const TemporaryFile& JpegFile(JpegKind kind)
{
    static std::map<JpegKind, std::unique_ptr<TemporaryFile>> files;
    auto& file = files[kind];
    if (!file) {
        const char* suffixes[] = {"-baseline.jpg", "-progressive.jpg", "-restart.jpg", "-turned.jpg"};
        file = std::make_unique<TemporaryFile>(
            suffixes[int(kind)], MakeJpeg(PictureWidth, PictureHeight, kind));
    }
    return *file;
}

// A 24-bit bottom-up bitmap file of the synthetic picture, written without holding its pixels.
const TemporaryFile& BitmapFile()
{
    static std::unique_ptr<TemporaryFile> file;
    if (!file) {
        const std::uint32_t rowBytes = (PictureWidth * 3 + 3) / 4 * 4;
        const std::uint32_t pixelBytes = rowBytes * PictureHeight;
        std::vector<std::uint8_t> bytes(54 + std::size_t(pixelBytes));
        const auto put = [&](std::size_t at, std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        put(2, 54 + pixelBytes, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, PictureWidth, 4);
        put(22, PictureHeight, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, pixelBytes, 4);
        const bench::SyntheticPicture picture(PictureWidth, PictureHeight);
        std::vector<std::uint8_t> rgb(std::size_t(PictureWidth) * 3);
        for (int y = 0; y < PictureHeight; ++y) {
            picture.Row(y, rgb.data());
            std::uint8_t* row = &bytes[54 + std::size_t(PictureHeight - 1 - y) * rowBytes];
            for (int x = 0; x < PictureWidth; ++x) {
                row[3 * x] = rgb[3 * std::size_t(x) + 2];
                row[3 * x + 1] = rgb[3 * std::size_t(x) + 1];
                row[3 * x + 2] = rgb[3 * std::size_t(x)];
            }
        }
        file = std::make_unique<TemporaryFile>("-picture.bmp", bytes);
    }
    return *file;
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::uint8_t chunk[65536];
    while (const std::size_t count = std::fread(chunk, 1, sizeof chunk, file))
        bytes.insert(bytes.end(), chunk, chunk + count);
    std::fclose(file);
    return bytes;
}

constexpr kv::TRect CentredRegion(int width, int height)
{
    const int left = (width - ShownWidth) / 2;
    const int top = (height - ShownHeight) / 2;
    return {left, top, left + ShownWidth, top + ShownHeight};
}

void HeaderParse(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = ReadFile(JpegFile(JpegKind::Baseline).Path());
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::ReadJpegHeader(bytes));
}
BENCHMARK(HeaderParse);

// Load from the file and decode the centred region, as the program's one draw does. The turned
// photo's region is the upright picture's (4000×6000): its stored region, 571×587, is decoded and
// written upright.
void RegionDecode(benchmark::State& state)
{
    const JpegKind kind = JpegKind(state.range(0));
    const std::string& path = JpegFile(kind).Path();
    std::vector<std::uint32_t> pixels(std::size_t(ShownWidth) * ShownHeight);
    for (auto _ : state) {
        kv::TJPEGImage image;
        image.LoadFromFile(path);
        image.ReadRegion(CentredRegion(image.Width(), image.Height()), pixels.data(), ShownWidth);
        benchmark::DoNotOptimize(pixels.data());
    }
    const char* labels[] = {"baseline", "progressive", "restart markers", "baseline, EXIF orientation 6"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(RegionDecode)
    ->Arg(int(JpegKind::Baseline))
    ->Arg(int(JpegKind::Progressive))
    ->Arg(int(JpegKind::Restart))
    ->Arg(int(JpegKind::Turned))
    ->Unit(benchmark::kMillisecond);

// Drawing an in-memory bitmap centred into the content area through a canvas: the clipping
// and copying around the decode.
void Compose(benchmark::State& state)
{
    kv::TBitmap picture(2000, 1500, kv::clBlack);
    kv::TBitmap content(ShownWidth, ShownHeight);
    for (auto _ : state) {
        content.Canvas().Draw((ShownWidth - 2000) / 2, (ShownHeight - 1500) / 2, picture);
        benchmark::DoNotOptimize(content.ScanLine(0));
    }
}
BENCHMARK(Compose)->Unit(benchmark::kMicrosecond);

// The 600×600 client area saved at quality 80.
void Encode(benchmark::State& state)
{
    const bench::SyntheticPicture synthetic(ClientSide, ClientSide);
    kv::TBitmap client(ClientSide, ClientSide);
    std::vector<std::uint8_t> rgb(std::size_t(ClientSide) * 3);
    for (int y = 0; y < ClientSide; ++y) {
        synthetic.Row(y, rgb.data());
        for (int x = 0; x < ClientSide; ++x)
            client.ScanLine(y)[x]
                = kv::RGB(rgb[3 * std::size_t(x)], rgb[3 * std::size_t(x) + 1], rgb[3 * std::size_t(x) + 2]);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::EncodeJpeg(client.ScanLine(0), ClientSide, ClientSide, ClientSide, 80));
}
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);

// Loading an uncompressed 24-bit bitmap file and reading the centred region's rows.
void BitmapFileRows(benchmark::State& state)
{
    const std::string& path = BitmapFile().Path();
    std::vector<std::uint32_t> pixels(std::size_t(ShownWidth) * ShownHeight);
    for (auto _ : state) {
        kv::TBitmap bitmap;
        bitmap.LoadFromFile(path);
        bitmap.ReadRegion(CentredRegion(bitmap.Width(), bitmap.Height()), pixels.data(), ShownWidth);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BitmapFileRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
