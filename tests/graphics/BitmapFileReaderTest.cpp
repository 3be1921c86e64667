// The bitmap-file reader: the BMP Suite and other public files against their references, crafted
// headers and pixel streams, hostile sizes, and saving a TBitmap as a bitmap file.
#include "platform/graphics/BitmapFileReader.h"
#include "platform/graphics/TBitmap.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "support/BmpFile.h"
#include "support/TempFolder.h"
#include "support/WrittenFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::BmpFile;
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<TColor>>;

// The suite tests walk its folders g, q, b and x, ReferenceFor looks under its reference folder,
// and the table of known outcomes names files relative to this path.
const fs::path Suite = fs::path(KELVANE_TEST_DATA) / "external" / "bmpsuite";
const fs::path Corpus = fs::path(KELVANE_TEST_DATA) / "external" / "corpus" / "bmp";

// A file that cannot be opened reads as no bytes at all, because the iterator over a failed stream
// is at its end from the start; no error is raised here.
Bytes ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads the region in one call into a flat buffer whose stride is the region's width, then cuts
// that buffer into rows, top row first. Only the region is held in memory, so a small region of a
// gigantic picture can be looked at.
Rows RowsOf(TBitmap& bitmap, const TRect& region)
{
    // Both factors are widened before the multiplication, so the pixel count is not computed in
    // int.
    std::vector<TColor> pixels(std::size_t(region.Width()) * std::size_t(region.Height()));
    bitmap.ReadRegion(region, pixels.data(), region.Width());
    Rows rows;
    for (int y = 0; y < region.Height(); ++y)
        rows.emplace_back(pixels.begin() + std::ptrdiff_t(y) * region.Width(),
            pixels.begin() + std::ptrdiff_t(y + 1) * region.Width());
    return rows;
}

// Holds every pixel of the picture in memory, so the pictures of huge declared size go through the
// overload with a region instead.
Rows RowsOf(TBitmap& bitmap)
{
    return RowsOf(bitmap, {0, 0, bitmap.Width(), bitmap.Height()});
}

// Takes a file held in memory to its pixels, the top row first whichever way the file stores them.
// An error of the reader passes through to the caller, which is what ExpectUserError waits for.
Rows Decode(const Bytes& file)
{
    TBitmap bitmap;
    ReadBitmapFile(file, bitmap);
    return RowsOf(bitmap);
}

// Runs the action and compares the whole message of the Exception it throws. The detail is only
// printed when the messages differ. An exception of another type is not caught here and fails the
// test through the framework.
void ExpectUserError(const std::string& expected, const std::function<void()>& action)
{
    try {
        action();
        // Reached only when the action returned normally. It records a failure and lets the test
        // go on, so the remaining cases of a table still run.
        ADD_FAILURE() << "no error; expected \"" << expected << "\"";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), expected) << "detail: " << error.Detail();
    }
}

// The bytes with a 32-bit field at `offset` set to `value`, for sizes the builder cannot write.
Bytes WithField(Bytes bytes, std::size_t offset, std::uint32_t value)
{
    // Writes the lowest byte first, as bitmap files store their numbers: 0xFFFFFFF0 at offset 14
    // becomes F0 FF FF FF in bytes 14 to 17. The four bytes must already exist, since the index is
    // not checked.
    for (int i = 0; i < 4; ++i)
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> 8 * i);
    return bytes;
}

// The four messages a file may fail with. Outcome accepts no others, and the table of rejected
// headers refers to these strings by reference, so they have to outlive it.
const std::string InvalidBitmap = Texts::InvalidBitmap;
const std::string StreamReadError = Texts::StreamReadError;
// These two are the system's texts for error codes, built by SystemErrorText, so the expected text
// comes from the same function instead of being spelled out here.
const std::string InvalidParameter = SystemErrorText(Texts::InvalidParameterCode);
const std::string OutOfMemory = SystemErrorText(Texts::OutOfMemoryCode);

// A binary PAM picture (P7, 8 bits a sample) as 0x00RRGGBB rows; alpha is dropped.
std::optional<Rows> ReadPam(const fs::path& path)
{
    // Binary mode matters: the samples after the header are raw bytes, and a translation of line
    // ends would change them.
    std::ifstream in(path, std::ios::binary);
    // A missing reference is not an error here. The test of the good files asserts that there is
    // one, while Outcome falls back to a hash of the pixels.
    if (!in)
        return std::nullopt;
    std::string word;
    int width = 0, height = 0, depth = 0;
    in >> word;
    // Reads the header keyword by keyword in whatever order they come. Those not needed, such as
    // MAXVAL and TUPLTYPE, are skipped together with the rest of their line.
    while (in >> word && word != "ENDHDR") {
        if (word == "WIDTH")
            in >> width;
        else if (word == "HEIGHT")
            in >> height;
        else if (word == "DEPTH")
            in >> depth;
        else
            in.ignore(INT_MAX, '\n');
    }
    // Exactly one byte, the line end after ENDHDR, stands before the samples. Skipping white space
    // instead would also swallow first samples that happen to have the value of a space or a line
    // end.
    in.get();
    Rows rows(static_cast<std::size_t>(height), std::vector<TColor>(static_cast<std::size_t>(width)));
    std::vector<unsigned char> sample(static_cast<std::size_t>(depth));
    for (auto& row : rows)
        for (auto& pixel : row) {
            // One pixel is read at a time, with all its samples, so a fourth sample (or the second
            // of a grey picture) is consumed although it is not used. With fewer than three
            // samples the first one serves as red, green and blue.
            in.read(reinterpret_cast<char*>(sample.data()), depth);
            pixel = depth >= 3 ? RGB(sample[0], sample[1], sample[2]) : RGB(sample[0], sample[0], sample[0]);
        }
    // A read past the end leaves the stream failed, so a reference that is cut short counts as
    // missing instead of as a picture with a black remainder.
    return in ? std::optional(rows) : std::nullopt;
}

// The suite's renderer draws a missing pixel as black only in its "-b" rendering.
fs::path ReferenceFor(const fs::path& file)
{
    // The reference folder repeats the suite's own folders: g/pal8.bmp has its rendering at
    // reference/g/pal8.pam, or at reference/g/pal8-b.pam where that exists.
    const fs::path folder = Suite / "reference" / file.parent_path().filename();
    const fs::path black = folder / (file.stem().string() + "-b.pam");
    // The plain name is returned without a check that it exists; ReadPam reports a missing file.
    return fs::exists(black) ? black : folder / (file.stem().string() + ".pam");
}

// The suite widens 5- and 6-bit fields by rounding v × 255 / max; we repeat the bits. Turns a
// rounded reference channel back into v and widens it our way.
unsigned RoundedToRepeated(unsigned channel, int bits)
{
    // The largest value of the field, 31 for 5 bits and 63 for 6. Only these two widths are
    // handled: anything but 5 takes the 6-bit formula below.
    const unsigned max = (1u << bits) - 1;
    // Adding 127 rounds to the nearest value. For example, the 5-bit value 3 is 25 in the
    // reference, and (25 × 31 + 127) / 255 gives 3 again.
    const unsigned value = (channel * max + 127) / 255;
    // The top bits are repeated in the free low bits, so 3 becomes 3 << 3 | 3 >> 2 = 24, where the
    // reference has 25; 0 stays 0 and the largest value becomes 255.
    return bits == 5 ? (value << 3 | value >> 2) : (value << 2 | value >> 4);
}

// The count is of pixels, while the largest difference is that of a single colour channel over the
// whole picture.
struct Comparison {
    int differing = 0;
    unsigned largestDifference = 0;
};

// The extent comes from the expected rows and the actual rows are indexed without a check, so they
// must be at least as wide and as high.
Comparison Compare(const Rows& actual, const Rows& expected)
{
    Comparison result;
    for (std::size_t y = 0; y < expected.size(); ++y)
        for (std::size_t x = 0; x < expected[y].size(); ++x) {
            const TColor a = actual[y][x], e = expected[y][x];
            if (a == e)
                continue;
            ++result.differing;
            // Looks at blue, green and red, the low three bytes. A pixel that differs only in its
            // top byte still counts as differing but adds nothing to the largest difference.
            for (const int shift : {0, 8, 16}) {
                // The channels are subtracted as int, since an unsigned subtraction would wrap
                // around when the expected channel is the larger one.
                const unsigned difference
                    = unsigned(std::abs(int(a >> shift & 0xFF) - int(e >> shift & 0xFF)));
                result.largestDifference = std::max(result.largestDifference, difference);
            }
        }
    return result;
}

// Goes into subfolders too. The extension is compared as written, so a file ending in .BMP is left
// out. A folder that does not exist makes the iterator throw.
std::vector<fs::path> BitmapsUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".bmp")
            files.push_back(entry.path());
    // A directory is listed in no particular order; sorting makes the order of the output the same
    // on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Pixels must agree exactly, without a tolerance. Where the reference widens its 16-bit fields
// differently, it is the reference that is converted before the comparison, so a reader that is
// off by one still fails.
TEST(BitmapFileReader, GoodSuiteFilesMatchTheirReferences)
{
    // 16-bit files: bits of red, green and blue, whose reference values are rounded.
    const std::map<std::string, std::array<int, 3>> fieldBits = {
        {"rgb16.bmp", {5, 5, 5}},
        {"rgb16bfdef.bmp", {5, 5, 5}},
        {"rgb16-565.bmp", {5, 6, 5}},
        {"rgb16-565pal.bmp", {5, 6, 5}},
    };
    // Counts for the printed summary only; a mismatch fails the test through the expectation in
    // the loop.
    int matching = 0;
    const auto files = BitmapsUnder(Suite / "g");
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        TBitmap bitmap;
        bitmap.LoadFromFile(file.string());
        auto expected = ReadPam(ReferenceFor(file));
        ASSERT_TRUE(expected) << "no reference";
        // A file that is not in the map is compared with its reference as it stands. The three
        // widths are kept apart because green can have 6 bits while red and blue have 5.
        if (const auto bits = fieldBits.find(file.filename().string()); bits != fieldBits.end())
            for (auto& row : *expected)
                for (auto& pixel : row)
                    pixel = RGB(RoundedToRepeated(RedOf(pixel), bits->second[0]),
                        RoundedToRepeated(GreenOf(pixel), bits->second[1]),
                        RoundedToRepeated(BlueOf(pixel), bits->second[2]));
        // Compare does not check its bounds, so both sizes are asserted before it is called. A
        // failed assertion ends the whole test, and the files after this one are then not looked
        // at.
        ASSERT_EQ(bitmap.Width(), int(expected->front().size()));
        ASSERT_EQ(bitmap.Height(), int(expected->size()));
        const Rows actual = RowsOf(bitmap);
        const Comparison comparison = Compare(actual, *expected);
        EXPECT_EQ(comparison.differing, 0) << "largest channel difference " << comparison.largestDifference;
        matching += comparison.differing == 0;
        // Rows read from the open file and from a copy in memory are the same pixels.
        EXPECT_EQ(Decode(ReadWholeFile(file)), actual);
    }
    std::cout << "[ bmpsuite ] g/: " << matching << " of " << files.size()
              << " match their reference exactly\n";
}

// FNV-1a over the pixels: pins the picture of a file that has no reference rendering.
std::uint32_t PixelHash(const Rows& rows)
{
    // The start value and the multiplier are those of 32-bit FNV-1a, which mixes in a byte first
    // and multiplies afterwards. The product is meant to wrap at 32 bits.
    std::uint32_t hash = 2166136261u;
    for (const auto& row : rows)
        for (const TColor pixel : row)
            for (const int shift : {0, 8, 16}) {
                // Bytes go in from blue to red and pixels row by row. Another order would change
                // every hash pinned in the table. Row ends are not mixed in, so the picture's size
                // is written beside the hash.
                hash ^= pixel >> shift & 0xFF;
                hash *= 16777619u;
            }
    return hash;
}

// Padded to eight digits, so that a hash with a leading zero, such as 046a70df, reads as it does
// in the table.
std::string Hex(std::uint32_t value)
{
    std::ostringstream text;
    text << std::hex << std::setw(8) << std::setfill('0') << value;
    return text.str();
}

// What a file gives: its size and how it compares with its reference rendering (or, without
// one, the hash of its pixels), or "fails: " and the error's message. The error's detail goes
// to `detail`.
std::string Outcome(const fs::path& file, std::string& detail)
{
    // Loading, comparing and the second decoding from memory all happen here, so both tests that
    // call Outcome get the check of the error message and the check that file and memory agree.
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile(file.string());
    } catch (const Exception& error) {
        const std::string& message = error.Message();
        // A file may fail, but only with one of these messages. Any other is reported as a test
        // failure and is still returned, so the caller's comparison shows it as well.
        const bool allowed = message == InvalidBitmap || message == StreamReadError
            || message == InvalidParameter || message == OutOfMemory;
        EXPECT_TRUE(allowed) << message;
        // Set on failure only. Callers hand in a fresh string for each file, so a detail left over
        // from an earlier file cannot be printed.
        detail = error.Detail();
        return "fails: " + message;
    }
    std::ostringstream outcome;
    outcome << bitmap.Width() << "x" << bitmap.Height();
    // A picture larger than memory is looked at in its top-left corner only; its rows stay in the file.
    const TRect region {0, 0, std::min(bitmap.Width(), 512), std::min(bitmap.Height(), 512)};
    // Read once and used for the comparison, for the hash and against the decoding from memory.
    // For a picture larger than 512 either way the hash therefore covers only the corner.
    const Rows actual = RowsOf(bitmap, region);
    // ReferenceFor uses just the last folder and the file's name, so a file from outside the suite
    // could hit a rendering of the same name. The test on the path that follows keeps such files
    // to the hash.
    const auto reference = ReadPam(ReferenceFor(file));
    if (file.string().find("bmpsuite") == std::string::npos || !reference)
        outcome << ", decoded, pixels " << Hex(PixelHash(actual));
    else if (reference->size() != std::size_t(bitmap.Height())
        || reference->front().size() != std::size_t(bitmap.Width()))
        outcome << ", reference has another size";
    else if (const Comparison comparison = Compare(actual, *reference); comparison.differing == 0)
        outcome << ", matches reference";
    else
        outcome << ", differs from reference in " << comparison.differing
                << " pixels (largest channel difference " << comparison.largestDifference << ")";

    // The same file decoded from memory gives the same picture.
    TBitmap fromMemory;
    // The same region is read again, so this holds for pictures too large to compare in full.
    ReadBitmapFile(ReadWholeFile(file), fromMemory);
    EXPECT_EQ(RowsOf(fromMemory, region), actual);
    return outcome.str();
}

// Spells a failure just as Outcome returns it; the two prefixes have to stay the same.
std::string Fails(const std::string& message)
{
    return "fails: " + message;
}

// The suite's questionable and bad files, each with what it gives. Readers differ on these; the
// table pins ours. Differences from the reference: 16-bit fields widened by bit replication
// (at most 1, see ReferenceFor), alpha dropped (the reference's colour of a transparent pixel
// differs), colour profiles not applied.
TEST(BitmapFileReader, QuestionableAndBadSuiteFilesGiveTheirKnownOutcome)
{
    // The suite's picture is 127 pixels wide and 64 high. The text is compared whole, so it has to
    // follow the wording in Outcome.
    const std::string Matches = "127x64, matches reference";
    // Keys are paths relative to the suite with forward slashes. The map keeps them sorted, which
    // the comparison with the list of files relies on.
    const std::map<std::string, std::string> expected = {
        // Compression the platform does not decode: Huffman 1D, JPEG, PNG, 24-bit RLE, alpha bit fields.
        {"q/pal1huffmsb.bmp", Fails(InvalidParameter)},
        {"q/pal1p1.bmp", Matches},
        {"q/pal2.bmp", Fails(InvalidBitmap)}, // 2 bits a pixel
        {"q/pal2color.bmp", Fails(InvalidBitmap)},
        {"q/pal4rlecut.bmp", Matches},
        {"q/pal4rletrns.bmp", Matches},
        {"q/pal8offs.bmp", Matches},
        {"q/pal8os2-hs.bmp", Matches},
        {"q/pal8os2-sz.bmp", Matches},
        {"q/pal8os2sp.bmp", Matches},
        {"q/pal8os2v2-16.bmp", Fails(InvalidBitmap)}, // a 16-byte OS/2 header
        {"q/pal8os2v2-40sz.bmp", Matches},
        {"q/pal8os2v2-sz.bmp", Matches},
        {"q/pal8os2v2.bmp", Matches},
        {"q/pal8oversizepal.bmp", Matches},
        {"q/pal8rlecut.bmp", Matches},
        {"q/pal8rletrns.bmp", Matches},
        {"q/rgb16-231.bmp", Matches},
        {"q/rgb16-3103.bmp", "127x64, differs from reference in 689 pixels (largest channel difference 1)"},
        {"q/rgb16faketrns.bmp",
            "127x64, differs from reference in 1296 pixels (largest channel difference 1)"},
        {"q/rgb24jpeg.bmp", Fails(InvalidParameter)},
        {"q/rgb24largepal.bmp", Matches},
        {"q/rgb24lprof.bmp", Matches},
        {"q/rgb24png.bmp", Fails(InvalidParameter)},
        {"q/rgb24prof.bmp", Matches},
        // Its profile changes the colours in the reference rendering; the profile is not applied.
        {"q/rgb24prof2.bmp",
            "127x64, differs from reference in 3392 pixels (largest channel difference 255)"},
        {"q/rgb24rle24.bmp", Fails(InvalidParameter)},
        {"q/rgb32-111110.bmp",
            "127x64, differs from reference in 1408 pixels (largest channel difference 1)"},
        {"q/rgb32-7187.bmp", Matches},
        {"q/rgb32-xbgr.bmp", Matches},
        {"q/rgb32fakealpha.bmp", Matches},
        {"q/rgb32h52.bmp", Matches},
        {"q/rgba16-1924.bmp",
            "127x64, differs from reference in 286 pixels (largest channel difference 255)"},
        {"q/rgba16-4444.bmp",
            "127x64, differs from reference in 286 pixels (largest channel difference 255)"},
        {"q/rgba16-5551.bmp",
            "127x64, differs from reference in 1712 pixels (largest channel difference 63)"},
        {"q/rgba32-1.bmp", "127x64, differs from reference in 286 pixels (largest channel difference 255)"},
        {"q/rgba32-1010102.bmp",
            "127x64, differs from reference in 1599 pixels (largest channel difference 255)"},
        {"q/rgba32-2.bmp", "127x64, differs from reference in 286 pixels (largest channel difference 255)"},
        {"q/rgba32-61754.bmp", Matches},
        {"q/rgba32-81284.bmp", Matches},
        {"q/rgba32abf.bmp", Fails(InvalidParameter)},
        {"q/rgba32h56.bmp", "127x64, differs from reference in 286 pixels (largest channel difference 255)"},
        {"q/rgba64.bmp", Fails(InvalidBitmap)}, // 64 bits a pixel

        // The bad files have no reference rendering: those that decode are pinned by their pixels.
        {"b/badbitcount.bmp", Fails(InvalidBitmap)},
        {"b/badbitssize.bmp", "127x64, decoded, pixels a607942d"},
        {"b/baddens1.bmp", "127x64, decoded, pixels a607942d"},
        {"b/baddens2.bmp", "127x64, decoded, pixels a607942d"},
        {"b/badfilesize.bmp", "127x64, decoded, pixels a607942d"},
        {"b/badheadersize.bmp", "127x64, decoded, pixels a607942d"},
        {"b/badpalettesize.bmp", Fails(StreamReadError)},
        {"b/badplanes.bmp", Fails(InvalidBitmap)},
        {"b/badrle.bmp", "127x64, decoded, pixels 6e0fa4b1"},
        {"b/badrle4.bmp", "127x64, decoded, pixels ab348eb4"},
        {"b/badrle4bis.bmp", "127x64, decoded, pixels 5a942522"},
        {"b/badrle4ter.bmp", "127x64, decoded, pixels 16a5a21b"},
        {"b/badrlebis.bmp", "127x64, decoded, pixels 046a70df"},
        {"b/badrleter.bmp", "127x64, decoded, pixels 580298bb"},
        {"b/badwidth.bmp", Fails(InvalidBitmap)},
        {"b/pal8badindex.bmp", "127x64, decoded, pixels 408f8e71"},
        {"b/reallybig.bmp", "3000000x2000000, decoded, pixels df8c9dc5"}, // its top-left 512 × 512
        {"b/rgb16-880.bmp", Matches},
        {"b/rletopdown.bmp", Fails(InvalidParameter)},
        {"b/shortfile.bmp", "127x64, decoded, pixels 609aeb76"},
    };
    std::vector<std::string> files;
    // The generic form has forward slashes on each platform, so it matches the keys of the table.
    for (const char* folder : {"q", "b"})
        for (const fs::path& file : BitmapsUnder(Suite / folder))
            files.push_back(fs::relative(file, Suite).generic_string());
    // The files of q were added before those of b; sorting the joined list puts both in the order
    // of the map's keys.
    std::sort(files.begin(), files.end());
    std::vector<std::string> listed;
    for (const auto& [file, outcome] : expected)
        listed.push_back(file);
    // Catches both directions: a file that was added without a row, and a row whose file is gone.
    EXPECT_EQ(files, listed) << "every questionable and bad file has its row";

    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string detail;
        const std::string outcome = Outcome(Suite / file, detail);
        // A file without a row has already been reported by the comparison of the lists. It still
        // goes through Outcome, so its error message and its decoding from memory are checked.
        if (const auto row = expected.find(file); row != expected.end()) {
            EXPECT_EQ(outcome, row->second) << "detail: " << detail;
        }
    }
}

// No result is pinned for these files. What can fail is inside Outcome: a message outside the
// allowed four, or a picture that differs between file and memory. The rest is printed for a
// reader to look at.
TEST(BitmapFileReader, OtherFilesDecodeOrFailWithAPlatformMessage)
{
    std::vector<fs::path> files = BitmapsUnder(Suite / "x");
    const std::vector<fs::path> corpus = BitmapsUnder(Corpus);
    files.insert(files.end(), corpus.begin(), corpus.end());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::string detail;
        const std::string outcome = Outcome(file, detail);
        // The width applies to the next item alone, the path, which is padded to 52 characters so
        // that the outcomes line up.
        std::cout << "[ bmp file ] " << std::left << std::setw(52)
                  << fs::relative(file, fs::path(KELVANE_TEST_DATA) / "external").string() << " " << outcome
                  << (detail.empty() ? "" : " (" + detail + ")") << "\n";
    }
}

// Each case changes as little as it can in the builder's default file, a good one of 2 × 1 pixels
// with 24 bits, red then green, so the fault named is the one that is found.
TEST(BitmapFileReader, RejectsHeadersNoPictureCanBeMadeFrom)
{
    // A header that describes no picture gives InvalidBitmap, a compression that is not decoded or
    // does not fit the bit count gives InvalidParameter, and a table or header longer than the
    // file gives StreamReadError. The codes 3 and 4 depend on the header: bit fields and JPEG
    // normally, Huffman and 24-bit RLE with the 64-byte OS/2 header.
    const struct {
        const char* fault;
        // Some values probe the arithmetic. 0x40000000 table entries of 4 bytes are 2^32 bytes,
        // which would wrap to 0 in 32 bits. A height of INT32_MIN would mean top-down rows, but
        // its positive counterpart does not fit in 32 bits.
        Bytes file;
        const std::string& message;
    } cases[] = {
        {"not a bitmap signature", BmpFile().Signature("BA").Bytes(), InvalidBitmap},
        {"two planes", BmpFile().Planes(2).Bytes(), InvalidBitmap},
        {"no planes", BmpFile().Planes(0).Bytes(), InvalidBitmap},
        {"2 bits per pixel", BmpFile().BitCount(2).Bytes(), InvalidBitmap},
        {"0 bits per pixel", BmpFile().BitCount(0).Bytes(), InvalidBitmap},
        {"64 bits per pixel", BmpFile().BitCount(64).Bytes(), InvalidBitmap},
        {"zero width", BmpFile().Width(0).Bytes(), InvalidBitmap},
        {"negative width", BmpFile().Width(-2).Bytes(), InvalidBitmap},
        {"zero height", BmpFile().Height(0).Bytes(), InvalidBitmap},
        {"height of INT32_MIN", BmpFile().Height(INT32_MIN).Bytes(), InvalidBitmap},
        {"core header of zero height", BmpFile().HeaderSize(12).Height(0).Bytes(), InvalidBitmap},
        {"header of 16 bytes", BmpFile().HeaderSize(16).Bytes(), InvalidBitmap},
        {"header of 39 bytes", BmpFile().HeaderSize(39).Bytes(), InvalidBitmap},
        {"pixel offset past the end", BmpFile().PixelOffset(1u << 30).Bytes(), InvalidBitmap},
        {"JPEG inside", BmpFile().Compression(4).Bytes(), InvalidParameter},
        {"PNG inside", BmpFile().Compression(5).Bytes(), InvalidParameter},
        {"alpha bit fields", BmpFile().BitCount(32).Compression(6).Bytes(), InvalidParameter},
        {"unknown compression", BmpFile().Compression(0x7FFFFFFF).Bytes(), InvalidParameter},
        {"RLE8 with 24 bits", BmpFile().Compression(1).Bytes(), InvalidParameter},
        {"RLE4 with 8 bits", BmpFile().BitCount(8).Compression(2).Bytes(), InvalidParameter},
        {"bit fields with 24 bits", BmpFile().Compression(3).Masks(0xFF0000, 0xFF00, 0xFF).Bytes(),
            InvalidParameter},
        {"OS/2 Huffman coding", BmpFile().HeaderSize(64).BitCount(1).Compression(3).Bytes(),
            InvalidParameter},
        {"OS/2 24-bit RLE", BmpFile().HeaderSize(64).Compression(4).Bytes(), InvalidParameter},
        {"RLE stored top-down", BmpFile().BitCount(8).Compression(1).Height(-1).Bytes(), InvalidParameter},
        {"colour table past the end", BmpFile().BitCount(8).ColorsUsed(0x40000000).Bytes(), StreamReadError},
        {"24-bit palette past the end", BmpFile().ColorsUsed(0xFFFFFFFF).Bytes(), StreamReadError},
        {"header longer than the file", WithField(BmpFile().Bytes(), 14, 0xFFFFFFF0), StreamReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Comparing the message, not just the fact of an error, shows when a file is refused for a
        // reason other than the one its case names.
        ExpectUserError(c.message, [&] { Decode(c.file); });
    }
}

TEST(BitmapFileReader, FileEndingBeforeThePixelsIsAStreamReadError)
{
    // Every cut inside the file header, the information header, the masks or the colour table.
    const Bytes withTable = BmpFile().BitCount(8).ColorsUsed(2).Palette({0x111111, 0x222222}).Bytes();
    // With a 40-byte header the three masks follow it as 12 more bytes, at offsets 54 to 65, so
    // cuts in that stretch are tried as well.
    const Bytes withMasks = BmpFile().BitCount(16).Compression(3).Masks(0xF800, 0x07E0, 0x001F).Bytes();
    // The 12-byte core header has table entries of 3 bytes instead of 4.
    const Bytes core = BmpFile().HeaderSize(12).BitCount(1).Palette({0x111111, 0x222222}).Bytes();
    for (const Bytes& file : {withTable, withMasks, core}) {
        // All three files keep the builder's default pixel data, one row of 8 bytes, so what comes
        // before the last 8 bytes is headers, masks and table.
        const std::size_t pixelStart = file.size() - 8;
        // Length 0 is left out because an empty file is no error and gives an empty bitmap. A file
        // cut right at the pixels is left out because missing pixels decode as black.
        for (std::size_t length = 1; length < pixelStart; ++length) {
            // Byte 14 is the low byte of the header's size, 40 or 12, which tells the three files
            // apart as far as their headers go.
            SCOPED_TRACE("header " + std::to_string(file[14]) + ", cut at " + std::to_string(length));
            ExpectUserError(
                StreamReadError, [&] { Decode(Bytes(file.begin(), file.begin() + std::ptrdiff_t(length))); });
        }
    }
}

// The three channels of each colour differ, so swapped channels show up, and no table colour is
// black, so black in a result means a pixel that no table entry supplied.
constexpr TColor P0 = 0x102030, P1 = 0x405060, P2 = 0x708090, P3 = 0xA0B0C0, K = clBlack;

// Covers how indices, masks and row order turn into pixels. Fields narrower than 8 bits repeat
// their bits until the byte is full, and wider ones keep their top 8 bits.
TEST(BitmapFileReader, DecodesEachPixelLayout)
{
    const struct {
        const char* layout;
        // Pixel bytes stand as in the file, the bottom row first unless the height is negative. In
        // the 1-bit case 0xA0 is 101, the bottom row P1 P0 P1, and 0x60 is 011, the top row P0 P1
        // P1.
        Bytes file;
        // In the case of 3-, 2- and 1-bit fields, 0x35 holds red 101, green 10 and blue 1.
        // Repeated to eight bits they are 10110110, 10101010 and 11111111, which is 0xB6AAFF.
        Rows expected;
    } cases[] = {
        {"1 bit, bottom-up",
            BmpFile()
                .BitCount(1)
                .Width(3)
                .Height(2)
                .Palette({P0, P1})
                .Pixels({0xA0, 0, 0, 0, 0x60, 0, 0, 0})
                .Bytes(),
            {{P0, P1, P1}, {P1, P0, P1}}},
        {"4 bits, short table",
            BmpFile()
                .BitCount(4)
                .Width(3)
                .ColorsUsed(3)
                .Palette({P0, P1, P2})
                .Pixels({0x12, 0x00, 0, 0})
                .Bytes(),
            {{P1, P2, P0}}},
        {"8 bits, top-down",
            BmpFile()
                .BitCount(8)
                .Height(-2)
                .ColorsUsed(3)
                .Palette({P0, P1, P2})
                .Pixels({2, 1, 0, 0, 0, 2, 0, 0})
                .Bytes(),
            {{P2, P1}, {P0, P2}}},
        {"24 bits, bottom-up, padded rows",
            BmpFile().Width(1).Height(2).Pixels({1, 2, 3, 0, 0x10, 0x20, 0x30, 0}).Bytes(),
            {{0x302010}, {0x030201}}},
        {"24 bits, top-down", BmpFile().Width(1).Height(-2).Pixels({1, 2, 3, 0, 0x10, 0x20, 0x30, 0}).Bytes(),
            {{0x030201}, {0x302010}}},
        {"16 bits, 5-5-5 by default: fields repeat their bits",
            BmpFile().BitCount(16).Width(3).Pixels({0xFF, 0x7F, 0x21, 0x04, 0x00, 0x7C, 0, 0}).Bytes(),
            {{0xFFFFFF, 0x080808, 0xFF0000}}},
        {"16 bits, 5-6-5 masks after the header",
            BmpFile()
                .BitCount(16)
                .Width(3)
                .Compression(3)
                .Masks(0xF800, 0x07E0, 0x001F)
                .Pixels({0xE0, 0x07, 0x20, 0x00, 0x41, 0x08, 0, 0})
                .Bytes(),
            {{0x00FF00, 0x000400, 0x080808}}},
        {"16 bits, 4-bit fields",
            BmpFile()
                .BitCount(16)
                .Compression(3)
                .Masks(0x0F00, 0x00F0, 0x000F)
                .Width(1)
                .Pixels({0x50, 0x0A, 0, 0})
                .Bytes(),
            {{0xAA5500}}},
        {"16 bits, 3-, 2- and 1-bit fields",
            BmpFile()
                .BitCount(16)
                .Compression(3)
                .Masks(0x0007, 0x0018, 0x0020)
                .Width(1)
                .Pixels({0x35, 0, 0, 0})
                .Bytes(),
            {{0xB6AAFF}}},
        {"32 bits uncompressed: the fourth byte is ignored",
            BmpFile().BitCount(32).Width(1).Pixels({1, 2, 3, 0xFF}).Bytes(), {{0x030201}}},
        {"32 bits, 10-bit fields keep their top 8 bits",
            BmpFile()
                .BitCount(32)
                .Width(1)
                .Compression(3)
                .Masks(0x3FF00000, 0x000FFC00, 0x000003FF)
                .Pixels({0x01, 0x00, 0xF8, 0x3F})
                .Bytes(),
            {{0xFF8000}}},
        {"32 bits, masks inside a 124-byte header",
            BmpFile()
                .HeaderSize(124)
                .BitCount(32)
                .Width(1)
                .Compression(3)
                .Masks(0xFF, 0xFF00, 0xFF0000)
                .Pixels({0x11, 0x22, 0x33, 0})
                .Bytes(),
            {{0x112233}}},
        {"32 bits, masks inside a 52-byte header",
            BmpFile()
                .HeaderSize(52)
                .BitCount(32)
                .Width(1)
                .Compression(3)
                .Masks(0xFF00, 0xFF, 0xFF0000)
                .Pixels({0x11, 0x22, 0x33, 0})
                .Bytes(),
            {{0x221133}}},
        {"masks of a 108-byte header without bit fields are not used",
            BmpFile()
                .HeaderSize(108)
                .BitCount(32)
                .Width(1)
                .Masks(0xFF, 0xFF00, 0xFF0000)
                .Pixels({0x11, 0x22, 0x33, 0})
                .Bytes(),
            {{0x332211}}},
        {"core header, 3-byte table entries",
            BmpFile().HeaderSize(12).BitCount(1).Palette({P0, P1}).Pixels({0x80, 0, 0, 0}).Bytes(),
            {{P1, P0}}},
        {"core header with a short table ending at the pixel offset",
            BmpFile().HeaderSize(12).BitCount(8).Palette({P0, P1, P2}).Pixels({2, 1, 0, 0}).Bytes(),
            {{P2, P1}}},
        {"a table with 24-bit pixels is skipped", BmpFile().ColorsUsed(2).Palette({P0, P1}).Bytes(),
            {{0xFF0000, 0x00FF00}}},
    };
    // The pixel order in these files is blue, green, red: the bytes 1, 2, 3 come out as 0x030201.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(Decode(c.file), c.expected);
    }
}

// The counterpart of the cut headers: once headers and table are complete, a wrong or short
// remainder no longer raises an error, and pixels that are not there come out black.
TEST(BitmapFileReader, ReadsFlawedFilesAsFarAsTheyGo)
{
    const struct {
        const char* flaw;
        // An offset that points into the headers or the table is not followed; the pixels are then
        // taken from behind them. An offset further on is followed, as the case with a gap of 2
        // bytes shows.
        Bytes file;
        // With 24 bits, a height of 2 and only the bytes 1, 2, 3, 4, the first pixel of the bottom
        // row is whole. The second has one byte of three and is black, as is the top row.
        Rows expected;
    } cases[] = {
        // The file-size field is often wrong in files found in the wild.
        {"wrong file-size field", BmpFile().FileSizeField(12345).Bytes(), {{0xFF0000, 0x00FF00}}},
        {"pixel offset inside the headers", BmpFile().PixelOffset(20).Bytes(), {{0xFF0000, 0x00FF00}}},
        {"pixel offset of 0", BmpFile().PixelOffset(0).Bytes(), {{0xFF0000, 0x00FF00}}},
        {"pixel offset at the start of an uncounted table",
            BmpFile().BitCount(1).Palette({P0, P1}).PixelOffset(54).Pixels({0x80, 0, 0, 0}).Bytes(),
            {{P1, P0}}},
        {"pixel offset inside a counted table",
            BmpFile()
                .BitCount(8)
                .ColorsUsed(2)
                .Palette({P0, P1})
                .PixelOffset(54)
                .Pixels({1, 0, 0, 0})
                .Bytes(),
            {{P1, P0}}},
        {"gap before the pixels",
            BmpFile().PixelOffset(56).Pixels({9, 9, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}).Bytes(),
            {{0xFF0000, 0x00FF00}}},
        {"table longer than 2^bpp",
            BmpFile().BitCount(1).ColorsUsed(4).Palette({P0, P1, P2, P3}).Pixels({0x40, 0, 0, 0}).Bytes(),
            {{P0, P1}}},
        {"index past the table is black",
            BmpFile().BitCount(8).ColorsUsed(2).Palette({P0, P1}).Pixels({1, 5, 0, 0}).Bytes(), {{P1, K}}},
        {"24-bit rows end early: the cut pixel and the rest are black",
            BmpFile().Height(2).Pixels({1, 2, 3, 4}).Bytes(), {{K, K}, {0x030201, K}}},
        {"8-bit rows end early: missing pixels are black, not colour 0",
            BmpFile().BitCount(8).ColorsUsed(2).Palette({P0, P1}).Pixels({1}).Bytes(), {{P1, K}}},
        {"no pixel data at all", BmpFile().Pixels({}).Bytes(), {{K, K}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flaw);
        EXPECT_EQ(Decode(c.file), c.expected);
    }
}

// A stream is made of byte pairs. A count above 0 repeats the second byte; a count of 0 is
// followed by 0 for end of line, 1 for end of bitmap, 2 for a move right and up, or a larger
// number of literal pixels padded to an even length.
TEST(BitmapFileReader, DecodesRunLengthStreams)
{
    // Two rows of four pixels: enough to see whether a run that is too long spills into the next
    // row.
    const auto rle8 = [](Bytes stream) {
        return BmpFile()
            .BitCount(8)
            .Compression(1)
            .Width(4)
            .Height(2)
            .Palette({P0, P1, P2, P3})
            .Pixels(std::move(stream))
            .Bytes();
    };
    // One row of six pixels with two to a byte, so that odd counts leave half a byte unused.
    const auto rle4 = [](Bytes stream) {
        return BmpFile()
            .BitCount(4)
            .Compression(2)
            .Width(6)
            .Height(1)
            .ColorsUsed(4)
            .Palette({P0, P1, P2, P3})
            .Pixels(std::move(stream))
            .Bytes();
    };
    const struct {
        const char* stream;
        // In the delta case 1, 1 paints x 0 of the bottom row and leaves x at 1. The move 0, 2, 2,
        // 1 goes two right and one up to x 3 of the top row, where 1, 2 paints P2.
        Bytes file;
        // For a clipped literal run all its bytes are still consumed: of the six indices in 0, 6
        // four fit, and the following 0, 0 is read as end of line. In the RLE4 run of five the
        // second half of 0x2F is unused and 0xFF is the padding.
        Rows expected;
    } cases[] = {
        {"runs and end of line", rle8({2, 1, 2, 2, 0, 0, 4, 3, 0, 1}), {{P3, P3, P3, P3}, {P1, P1, P2, P2}}},
        {"delta leaves black behind", rle8({1, 1, 0, 2, 2, 1, 1, 2, 0, 1}), {{K, K, K, P2}, {P1, K, K, K}}},
        {"odd absolute run and its padding", rle8({0, 3, 1, 2, 3, 0xFF, 1, 1, 0, 1}),
            {{K, K, K, K}, {P1, P2, P3, P1}}},
        {"run past the row is clipped, not wrapped", rle8({6, 1, 0, 0, 1, 2, 0, 1}),
            {{P2, K, K, K}, {P1, P1, P1, P1}}},
        {"absolute run past the row is clipped", rle8({0, 6, 1, 2, 3, 1, 2, 3, 0, 0, 1, 2}),
            {{P2, K, K, K}, {P1, P2, P3, P1}}},
        {"end of bitmap stops decoding", rle8({1, 1, 0, 1, 1, 2}), {{K, K, K, K}, {P1, K, K, K}}},
        {"stream without an end", rle8({1, 1}), {{K, K, K, K}, {P1, K, K, K}}},
        {"absolute run cut by the end of the file", rle8({0, 4, 1, 2}), {{K, K, K, K}, {P1, P2, K, K}}},
        {"index past the table is black", rle8({2, 9, 0, 1}), {{K, K, K, K}, {K, K, K, K}}},
        {"delta past the top ends the picture", rle8({0, 2, 0, 5, 1, 1}), {{K, K, K, K}, {K, K, K, K}}},
        {"writes past the top are dropped", rle8({0, 0, 0, 0, 4, 1, 0, 0}), {{K, K, K, K}, {K, K, K, K}}},
        {"RLE4 run alternates its two colours", rle4({5, 0x12, 0, 1}), {{P1, P2, P1, P2, P1, K}}},
        {"RLE4 absolute run of 5 takes 3 bytes and a pad byte",
            rle4({0, 5, 0x12, 0x31, 0x2F, 0xFF, 1, 0x33, 0, 1}), {{P1, P2, P3, P1, P2, P3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        EXPECT_EQ(Decode(c.file), c.expected);
    }
}

TEST(BitmapFileReader, EndlessDeltasEndWithTheStream)
{
    // A quarter of a million deltas that go nowhere, then one that leaves the row: the decoder
    // must step through them once, not loop on them.
    Bytes stream;
    // Each delta is 4 bytes and moves by nothing, so a million bytes go by without the position
    // changing.
    for (int i = 0; i < 250000; ++i)
        stream.insert(stream.end(), {0, 2, 0, 0});
    // The first delta moves 255 to the right in a row of 16, the second 255 up in a picture of 16
    // rows, so the run that follows lands outside the picture.
    stream.insert(stream.end(), {0, 2, 255, 0, 0, 2, 0, 255, 1, 1});
    const Bytes file = BmpFile().BitCount(8).Compression(1).Width(16).Height(16).Pixels(stream).Bytes();
    // No time is measured: a decoder that did not advance through the stream would hang here.
    const Rows rows = Decode(file);
    EXPECT_EQ(rows, Rows(16, std::vector<TColor>(16, K)));
}

TEST(BitmapFileReader, HugeDeclaredSizesNeedNoPictureBuffer)
{
    // 2^31 - 1 square, 32 bits: 2^64 bytes declared, 8 present. The rows stay in the file; the
    // bottom row holds the two pixels there are, every other row is black.
    const Bytes file
        = BmpFile().Width(INT32_MAX).Height(INT32_MAX).BitCount(32).Pixels({1, 2, 3, 0, 4, 5, 6, 0}).Bytes();
    // A single row is 4 × (2^31 - 1) = 8589934588 bytes, already more than 32 bits can count.
    TBitmap bitmap;
    ReadBitmapFile(file, bitmap);
    ASSERT_EQ(bitmap.Width(), INT32_MAX);
    ASSERT_EQ(bitmap.Height(), INT32_MAX);
    // The last two rows of the picture. The bottom one comes first in the file and has its two
    // pixels; its third column and the whole row above lie past the end of the data.
    EXPECT_EQ(
        RowsOf(bitmap, TRect::FromSize(0, INT32_MAX - 2, 3, 2)), (Rows {{K, K, K}, {0x030201, 0x060504, K}}));
    // The top right corner is the far end of the pixel data: the top row would start almost 2^64
    // bytes in, beyond a signed 64-bit number, and has to come out black.
    EXPECT_EQ(RowsOf(bitmap, TRect::FromSize(INT32_MAX - 2, 0, 2, 1)), (Rows {{K, K}}));

    // The same size run-length coded: the stream is kept, not the picture. Rows are decoded
    // where a draw looks, also from the middle of a row.
    const Bytes rle = BmpFile()
                          .Width(INT32_MAX)
                          .Height(INT32_MAX)
                          .BitCount(8)
                          .Compression(1)
                          .Palette({P0, P1, P2})
                          .Pixels({2, 1, 0, 2, 3, 0, 1, 2, 0, 1})
                          .Bytes();
    // The stream paints x 0 and 1 with P1, moves three to the right from x 2, paints x 5 with P2
    // and ends.
    TBitmap runLength;
    ReadBitmapFile(rle, runLength);
    ASSERT_EQ(runLength.Width(), INT32_MAX);
    EXPECT_EQ(RowsOf(runLength, TRect::FromSize(0, INT32_MAX - 1, 7, 1)), (Rows {{P1, P1, K, K, K, P2, K}}));
    // Starts inside the first run: one of its two pixels lies left of the region, and the rest
    // must keep their places.
    EXPECT_EQ(RowsOf(runLength, TRect::FromSize(1, INT32_MAX - 1, 5, 1)), (Rows {{P1, K, K, K, P2}}));
    // The stream ends in the bottom row, so the top row has nothing to decode and is black.
    EXPECT_EQ(RowsOf(runLength, TRect::FromSize(0, 0, 3, 1)), (Rows {{K, K, K}}));
}

TEST(BitmapFileReader, EmptyFileGivesAnEmptyBitmap)
{
    // Starts with a size of its own, so a reader that returned without touching the bitmap would
    // fail the test.
    TBitmap bitmap(3, 3);
    ReadBitmapFile(Bytes {}, bitmap);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

// The framework makes a new fixture for each test, so each one has its own temporary folder and
// the file names cannot clash between tests.
class BitmapFileOnDisk : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = m_folder / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the caller gets the path and opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    kv::test::TempFolder m_temporary {"kelvane-bmp-"};
    // Refers into m_temporary and so has to be declared after it: members are initialised in the
    // order of their declaration.
    const fs::path& m_folder = m_temporary.Path();
};

TEST_F(BitmapFileOnDisk, FileThatCannotBeOpenedNamesTheFile)
{
    const std::string missing = (m_folder / "missing.bmp").string();
    ExpectUserError(FormatText(Texts::FileCannotOpen, {missing}), [&] { TBitmap().LoadFromFile(missing); });
    const std::string folder = m_folder.string();
    // Some platforms open a folder for reading without complaint and fail only when it is read.
    // The same message is expected in either case.
    ExpectUserError(FormatText(Texts::FileCannotOpen, {folder}), [&] { TBitmap().LoadFromFile(folder); });
}

TEST_F(BitmapFileOnDisk, EmptyFileLoadsAsAnEmptyBitmap)
{
    TBitmap bitmap;
    // Goes through the path of a real file, where the earlier test of an empty file uses bytes in
    // memory; both give an empty bitmap and no error.
    bitmap.LoadFromFile(Write("empty.bmp", {}));
    EXPECT_TRUE(bitmap.Empty());
}

TEST_F(BitmapFileOnDisk, SavesA24BitBottomUpFileThatReadsBack)
{
    TBitmap bitmap(3, 2);
    // Top row first. The lower row has pure red, green and blue, which shows both the row order
    // and the channel order in the saved bytes.
    const Rows pixels {{0x010203, 0x040506, 0x070809}, {0xFF0000, 0x00FF00, 0x0000FF}};
    for (int y = 0; y < 2; ++y)
        std::copy(pixels[std::size_t(y)].begin(), pixels[std::size_t(y)].end(), bitmap.ScanLine(y));
    // Has to exist before the save, because its list is expected to contain that save afterwards.
    kv::test::WrittenFiles written;

    const std::string path = (m_folder / "saved.bmp").string();
    bitmap.SaveToFile(path);

    // 14 + 40 header bytes, then two rows of 9 bytes padded to 12, bottom row first.
    const Bytes expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, //
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0, //
        0xC3, 0x0E, 0, 0, 0xC3, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, //
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0, //
    };
    // Byte for byte, the header fields included. The size of 78 is 54 header bytes and 24 pixel
    // bytes, and 0x010203 is stored blue first as 3, 2, 1.
    EXPECT_EQ(ReadWholeFile(path), expected);
    // Exactly one entry with the path as given and the full size, so a save that was recorded
    // twice or before its last byte would fail.
    EXPECT_EQ(written.files, (std::vector<std::pair<std::string, std::uintmax_t>> {{path, 78}}));

    TBitmap reloaded;
    reloaded.LoadFromFile(path);
    EXPECT_EQ(RowsOf(reloaded), pixels);
}

TEST_F(BitmapFileOnDisk, SavesAPictureWhoseRowsAreStillInItsFile)
{
    TBitmap original;
    original.LoadFromFile((Suite / "g" / "pal8.bmp").string());
    const std::string copy = (m_folder / "copy.bmp").string();
    // Nothing has asked the original for pixels up to here, so the save is the first to need its
    // rows. Calling RowsOf on it earlier would change what this test exercises.
    original.SaveToFile(copy);
    TBitmap reloaded;
    reloaded.LoadFromFile(copy);
    EXPECT_EQ(RowsOf(reloaded), RowsOf(original));
}

TEST_F(BitmapFileOnDisk, EmptyBitmapSavesAsAnEmptyFile)
{
    const std::string path = (m_folder / "empty.bmp").string();
    TBitmap().SaveToFile(path);
    // An empty bitmap leaves a file of no bytes, not one with headers and a size of 0, which the
    // reader would refuse.
    EXPECT_EQ(fs::file_size(path), 0u);
    // Begins as 2 × 2, so that only a load that clears the bitmap can leave it empty.
    TBitmap reloaded(2, 2);
    reloaded.LoadFromFile(path);
    EXPECT_TRUE(reloaded.Empty());
}

// The folder is not created on the way, and the message carries the full path of the file, not
// that of the missing folder.
TEST_F(BitmapFileOnDisk, SaveIntoAMissingFolderNamesTheFile)
{
    const std::string path = (m_folder / "no-such-folder" / "out.bmp").string();
    ExpectUserError(FormatText(Texts::FileCannotCreate, {path}), [&] { TBitmap(2, 2).SaveToFile(path); });
}

} // namespace
} // namespace kv
