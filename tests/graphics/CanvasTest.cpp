// Pixels of TBitmap, TGraphic and TCanvas: natural-size and stretched drawing, clipping,
// viewports, CopyRect and reading rows that are still in their file.
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace kv {
namespace {

using Rows = std::vector<std::vector<TColor>>;

// The first row fixes the width, so the list must not be empty and no later row may be shorter
// than the first.
std::unique_ptr<TBitmap> MakeBitmap(const Rows& rows)
{
    auto bitmap = std::make_unique<TBitmap>(int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            bitmap->ScanLine(y)[x] = rows[std::size_t(y)][std::size_t(x)];
    return bitmap;
}

// Every pixel a distinct value: 100 * y + x.
std::unique_ptr<TBitmap> Numbered(int width, int height)
{
    // Values are distinct only up to a width of 100, since pixel (100, 0) would equal pixel (0,
    // 1). The 150-column strip below stays distinct because it has a single row.
    auto bitmap = std::make_unique<TBitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->ScanLine(y)[x] = TColor(100 * y + x);
    return bitmap;
}

// Takes a const bitmap and reads through Pixel, so comparing contents asks for no writable row.
// The copy-on-write test relies on this when it inspects both sides after a write.
Rows RowsOf(const TBitmap& bitmap)
{
    Rows rows(std::size_t(bitmap.Height()), std::vector<TColor>(std::size_t(bitmap.Width())));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            rows[std::size_t(y)][std::size_t(x)] = bitmap.Pixel(x, y);
    return rows;
}

// The background value is larger than any number the numbered pictures produce here, so a drawn
// pixel cannot pass for an untouched one.
constexpr TColor A = 0xA, B = 0xB, C = 0xC, D = 0xD, o = 0xEEEEEE; // o: untouched background

TEST(StretchDraw, EnlargesByRepeatingEachSourcePixel)
{
    auto source = MakeBitmap({{A, B}, {C, D}});
    TBitmap target(5, 3, o);
    // Target column i takes source column i * 2 / 5, giving 0, 0, 0, 1, 1. Target row j takes
    // source row j * 2 / 3, giving 0, 0, 1.
    target.Canvas().StretchDraw({0, 0, 5, 3}, *source);
    EXPECT_EQ(RowsOf(target), (Rows {{A, A, A, B, B}, {A, A, A, B, B}, {C, C, C, D, D}}));
}

TEST(StretchDraw, SpreadsBorderColumnsAndDropsRowsWhenShrinking)
{
    // A 150-column strip over 587 columns: every source column shows, 3 or 4 times.
    auto strip = Numbered(150, 1);
    TBitmap wide(587, 1, o);
    wide.Canvas().StretchDraw({0, 0, 587, 1}, *strip);
    std::vector<int> shown(150);
    for (int i = 0; i < 587; ++i) {
        // The assertion leaves the test on a mismatch, which keeps a wrong pixel from being used
        // as an index into the 150 counters on the next line.
        ASSERT_EQ(wide.Pixel(i, 0), TColor(std::int64_t(i) * 150 / 587)) << "column " << i;
        ++shown[wide.Pixel(i, 0)];
    }
    // 587 = 3 * 150 + 137, so 137 source columns appear four times and the other 13 three times.
    for (int column = 0; column < 150; ++column)
        EXPECT_TRUE(shown[std::size_t(column)] == 3 || shown[std::size_t(column)] == 4)
            << "column " << column;

    // 75 rows into 30: rows 0, 2, 5, 7, 10, ... survive, the rest are dropped.
    auto border = Numbered(1, 75);
    TBitmap shorter(1, 30, o);
    shorter.Canvas().StretchDraw({0, 0, 1, 30}, *border);
    for (int j = 0; j < 30; ++j)
        EXPECT_EQ(shorter.Pixel(0, j), TColor(100 * (j * 75 / 30))) << "row " << j;
}

TEST(StretchDraw, ClipShowsTheSamePixelsAsTheUnclippedDraw)
{
    auto source = Numbered(7, 5);
    const TRect destination {-3, -2, 14, 9}; // partly off the target
    TBitmap whole(10, 6, o);
    source->StretchDraw(whole, destination, {0, 0, 10, 6});

    // A clip may only hide pixels; the scale still starts at the corner of the destination. Target
    // (2,1) shows source column 5 * 7 / 17 = 2 and row 3 * 5 / 11 = 1, value 102. Scaling from the
    // clip's corner would put 0 there.
    const TRect clip {2, 1, 8, 4};
    TBitmap clipped(10, 6, o);
    source->StretchDraw(clipped, destination, clip);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            EXPECT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : o) << x << "," << y;
        }
    // Source pixel of target (0,0): floor(3 * 7 / 17), floor(2 * 5 / 11).
    EXPECT_EQ(whole.Pixel(0, 0), TColor(100 * 0 + 1));
}

TEST(StretchDraw, EmptyOrInvertedDestinationDrawsNothing)
{
    auto source = Numbered(3, 3);
    // In order: zero width, zero height, and both axes inverted.
    for (const TRect destination : {TRect {1, 1, 1, 4}, TRect {1, 1, 4, 1}, TRect {4, 4, 1, 1}}) {
        TBitmap target(5, 5, o);
        target.Canvas().StretchDraw(destination, *source);
        EXPECT_EQ(RowsOf(target), RowsOf(TBitmap(5, 5, o)));
    }
}

TEST(Draw, NaturalSizeAtNegativeOriginShowsTheCentreCrop)
{
    auto source = Numbered(5, 4);
    TBitmap target(3, 2, o);
    // Target (x, y) shows source (x + 1, y + 2), so the top left pixel is 201.
    target.Canvas().Draw(-1, -2, *source);
    EXPECT_EQ(RowsOf(target), (Rows {{201, 202, 203}, {301, 302, 303}}));

    // Smaller than the target: the rest keeps what lay beneath; far-off origins draw nothing.
    TBitmap large(4, 3, o);
    large.Canvas().Draw(2, 1, *source);
    EXPECT_EQ(RowsOf(large), (Rows {{o, o, o, o}, {o, o, 0, 1}, {o, o, 100, 101}}));
    // Adding the picture's size to INT_MAX does not fit an int, so clipping must cope with such
    // origins. At -5 the five-column picture ends exactly at column 0, and since right edges are
    // exclusive nothing of it is visible.
    for (const TPoint far : {TPoint {INT_MIN, INT_MIN}, TPoint {INT_MAX, 0}, TPoint {-5, 0}}) {
        TBitmap untouched(3, 2, o);
        source->Draw(untouched, far, {0, 0, 3, 2});
        EXPECT_EQ(RowsOf(untouched), RowsOf(TBitmap(3, 2, o)));
    }
}

TEST(Canvas, ViewportCanvasNeverWritesOutsideItsViewport)
{
    const TRect viewports[] = {
        {2, 3, 6, 7}, // inside the surface
        {7, -2, 13, 4}, // hanging over the top-right corner
    };
    for (const TRect& viewport : viewports) {
        SCOPED_TRACE(viewport.left);
        TBitmap surface(10, 8, o);
        auto picture = Numbered(20, 20);
        TCanvas canvas(surface, viewport);
        // Each of these calls reaches past the viewport. The CopyRect at the end covers the whole
        // viewport, so the earlier calls can only show up as stray pixels outside it.
        canvas.FillRect({-100, -100, 100, 100}, A);
        canvas.Draw(-3, -4, *picture);
        canvas.StretchDraw({-5, -5, 30, 30}, *picture);
        // In the first viewport these two pixels would land on surface columns 1 and 6 of row 3,
        // right beside its edges, if they were not clipped.
        canvas.SetPixel(-1, 0, B);
        canvas.SetPixel(viewport.Width(), 0, B);
        canvas.CopyRect({-2, -2, 8, 8}, picture->Canvas(), {0, 0, 10, 10});

        // Inside, the last copy shows picture pixel (x + 2, y + 2) at canvas (x, y); outside, nothing
        // changed.
        const TRect visible = viewport.Intersect({0, 0, 10, 8});
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool inside
                    = x >= visible.left && x < visible.right && y >= visible.top && y < visible.bottom;
                // Worked for the second viewport: surface (7,0) is canvas (0,2), which shows
                // picture pixel (2,4), value 402.
                const TColor expected
                    = inside ? TColor(100 * (y - viewport.top + 2) + x - viewport.left + 2) : o;
                EXPECT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
            }
        }
        // ClipRect is in canvas coordinates while visible is in surface coordinates. For the
        // second viewport they are {0, 2, 3, 6} and {7, 0, 10, 4}, and their top left corners name
        // the same pixel.
        const TRect clip = canvas.ClipRect();
        canvas.SetPixel(clip.left, clip.top, C);
        EXPECT_EQ(surface.Pixel(visible.left, visible.top), C);
        EXPECT_EQ(canvas.Pixel(clip.left, clip.top), C);
        // Reading outside the viewport gives 0, even where the surface has a pixel: in the first
        // viewport (-1,0) lies over surface (1,3), which still holds the background.
        EXPECT_EQ(canvas.Pixel(-1, 0), 0u);
    }
}

TEST(Canvas, ClipRectIsTheVisiblePartOfTheViewport)
{
    TBitmap surface(10, 8);
    // Surface columns 7 to 9 and rows 0 to 3 are visible; subtracting the viewport origin (7,-2)
    // gives columns 0 to 2 and rows 2 to 5.
    EXPECT_EQ(TCanvas(surface, {7, -2, 13, 4}).ClipRect(), (TRect {0, 2, 3, 6}));
    EXPECT_EQ(surface.Canvas().ClipRect(), (TRect {0, 0, 10, 8}));
    surface.SetSize(4, 5);
    EXPECT_EQ(surface.Canvas().ClipRect(), (TRect {0, 0, 4, 5})); // follows the bitmap's size
}

TEST(CopyRect, CopiesOneToOneOrByTheOneSourcePixelRule)
{
    auto source = Numbered(6, 4);
    TBitmap same(3, 2, o);
    same.Canvas().CopyRect({0, 0, 3, 2}, source->Canvas(), {2, 1, 5, 3});
    EXPECT_EQ(RowsOf(same), (Rows {{102, 103, 104}, {202, 203, 204}}));

    TBitmap stretched(5, 3, o);
    // The sizes differ, so this follows the same rule as StretchDraw: columns i * 2 / 5 and rows j
    // * 2 / 3.
    stretched.Canvas().CopyRect({0, 0, 5, 3}, source->Canvas(), {0, 0, 2, 2});
    EXPECT_EQ(RowsOf(stretched), (Rows {{0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}, {100, 100, 100, 101, 101}}));

    // Source pixels beyond the source bitmap do not exist: their destination pixels keep theirs.
    TBitmap beyond(3, 2, o);
    beyond.Canvas().CopyRect({0, 0, 3, 2}, source->Canvas(), {4, 3, 7, 5});
    EXPECT_EQ(RowsOf(beyond), (Rows {{304, 305, o}, {o, o, o}}));
}

TEST(CopyRect, OverlappingRectanglesOfOneBitmapCopyTheOriginalPixels)
{
    // No single in-place direction suits all cases. Copying left to right would turn the first
    // into 0 1 0 1 0 1, and right to left would turn the second into 4 5 4 5 4 5. In the third,
    // left to right would reach source column 3 after it had been overwritten with 2.
    const struct {
        const char* overlap;
        TRect destination;
        TRect source;
        Rows expected;
    } cases[] = {
        {"right over left", {2, 0, 6, 1}, {0, 0, 4, 1}, {{0, 1, 0, 1, 2, 3}}},
        {"left over right", {0, 0, 4, 1}, {2, 0, 6, 1}, {{2, 3, 4, 5, 4, 5}}},
        {"stretch over itself", {0, 0, 6, 1}, {1, 0, 4, 1}, {{1, 1, 2, 2, 3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlap);
        auto row = Numbered(6, 1);
        row->Canvas().CopyRect(c.destination, row->Canvas(), c.source);
        EXPECT_EQ(RowsOf(*row), c.expected);
    }

    // Downward within one column: every row comes from the untouched original.
    auto column = Numbered(1, 5);
    // An in-place copy from the top down would smear row 0 over the whole column.
    column->Canvas().CopyRect({0, 1, 1, 5}, column->Canvas(), {0, 0, 1, 4});
    EXPECT_EQ(RowsOf(*column), (Rows {{0}, {0}, {100}, {200}, {300}}));
}

// A picture whose rows stay "in the file": counts which rows and columns are asked for.
class CountingRowSource : public BitmapRowSource {
public:
    // The row comes first, then the starting column and the number of pixels, in the order of
    // ReadRow's parameters.
    struct Read {
        int y, x, count;
        friend bool operator==(const Read&, const Read&) = default;
    };
    // The bitmap takes ownership of the source, so the log lives in the test and is held by
    // reference. It must outlive every read, which is why the tests declare it before the bitmap.
    explicit CountingRowSource(std::vector<Read>& reads)
        : m_reads(reads)
    {
    }
    // Uses the numbering of Numbered, so expected values are computed the same way for pictures in
    // memory and in a file.
    void ReadRow(int y, int x, int count, std::uint32_t* destination) override
    {
        m_reads.push_back({y, x, count});
        for (int i = 0; i < count; ++i)
            destination[i] = TColor(100 * y + x + i);
    }

private:
    std::vector<Read>& m_reads;
};

TEST(RowSource, RegionsAndDrawsReadOnlyTheRowsAndColumnsTheyNeed)
{
    std::vector<CountingRowSource::Read> reads;
    TBitmap bitmap;
    bitmap.SetRowSource(50, 40, std::make_unique<CountingRowSource>(reads));
    EXPECT_EQ(bitmap.Width(), 50);
    EXPECT_EQ(bitmap.Height(), 40);

    std::uint32_t region[2 * 3];
    bitmap.ReadRegion({4, 10, 7, 12}, region, 3);
    EXPECT_EQ(reads, (std::vector<CountingRowSource::Read> {{10, 4, 3}, {11, 4, 3}}));
    // Index 4 is the second row, second column of the three-wide region: source pixel (5, 11).
    EXPECT_EQ(region[4], 1105u);

    reads.clear();
    TBitmap target(3, 2, o);
    target.Canvas().Draw(-20, -30, bitmap);
    EXPECT_EQ(reads, (std::vector<CountingRowSource::Read> {{30, 20, 3}, {31, 20, 3}}));
    EXPECT_EQ(RowsOf(target), (Rows {{3020, 3021, 3022}, {3120, 3121, 3122}}));

    // Shrinking reads nothing beyond the last source row and column it shows.
    reads.clear();
    TBitmap small(2, 2, o);
    // Target pixel 1 maps to column 1 * 50 / 2 = 25 and row 1 * 40 / 2 = 20. The check below
    // bounds what is read but leaves open how the reads are split.
    small.Canvas().StretchDraw({0, 0, 2, 2}, bitmap);
    EXPECT_EQ(small.Pixel(1, 1), 2025u);
    for (const auto& read : reads)
        EXPECT_TRUE(read.y <= 20 && read.x + read.count <= 26) << "row " << read.y;
}

TEST(RowSource, StretchingAHugePictureReadsOnlyTheRowsItShows)
{
    std::vector<CountingRowSource::Read> reads;
    TBitmap huge;
    huge.SetRowSource(10000, 8000, std::make_unique<CountingRowSource>(reads));
    TBitmap thumbnail(2, 4, o);
    thumbnail.Canvas().StretchDraw({0, 0, 2, 4}, huge);
    // Each shown row is fetched once, in one run from the first shown column, 0, to the last,
    // 5000, hence 5001 pixels. The skipped rows are never asked for.
    EXPECT_EQ(reads,
        (std::vector<CountingRowSource::Read> {
            {0, 0, 5001}, {2000, 0, 5001}, {4000, 0, 5001}, {6000, 0, 5001}}));
    EXPECT_EQ(thumbnail.Pixel(1, 3), TColor(100 * 6000 + 5000));
}

TEST(RowSource, RowAccessReadsEveryRowOnceAndThenUsesMemory)
{
    std::vector<CountingRowSource::Read> reads;
    TBitmap bitmap;
    bitmap.SetRowSource(4, 3, std::make_unique<CountingRowSource>(reads));
    // Writable row access loads the whole picture, so asking for row 2 alone causes three reads.
    EXPECT_EQ(bitmap.ScanLine(2)[3], 203u);
    EXPECT_EQ(reads.size(), 3u);
    bitmap.ScanLine(1)[0] = A;
    std::uint32_t pixel = 0;
    // After the write the region must come from memory; reading the file again would give 100 and
    // lose the change.
    bitmap.ReadRegion({0, 1, 1, 2}, &pixel, 1);
    EXPECT_EQ(pixel, A);
    EXPECT_EQ(reads.size(), 3u);
}

TEST(Bitmap, SetSizeKeepsWhatOverlapsAndWhitensTheRest)
{
    auto bitmap = Numbered(3, 2);
    // Column 2 is cut off and the new row 2 is filled with white. A negative width, as in the next
    // call, leaves an empty bitmap and is no error.
    bitmap->SetSize(2, 3);
    EXPECT_EQ(RowsOf(*bitmap), (Rows {{0, 1}, {100, 101}, {clWhite, clWhite}}));
    bitmap->SetSize(-4, 7);
    EXPECT_TRUE(bitmap->Empty());
}

TEST(Bitmap, SizeBeyondMemoryIsTheOutOfMemorySystemError)
{
    TBitmap bitmap(2, 2);
    try {
        bitmap.SetSize(INT_MAX, INT_MAX);
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), SystemErrorText(Texts::OutOfMemoryCode));
    }
    EXPECT_EQ(bitmap.Width(), 2); // unchanged after the failure
}

TEST(Bitmap, AssignCopiesThePixels)
{
    std::vector<CountingRowSource::Read> reads;
    TBitmap fromFile;
    fromFile.SetRowSource(2, 2, std::make_unique<CountingRowSource>(reads));
    TBitmap copy(5, 5);
    // The target takes over the size of its source as well: 5 by 5 becomes 2 by 2, and 2 by 1 with
    // the second Assign.
    copy.Assign(fromFile);
    EXPECT_EQ(RowsOf(copy), (Rows {{0, 1}, {100, 101}}));

    auto original = Numbered(2, 1);
    copy.Assign(*original);
    original->ScanLine(0)[0] = A;
    EXPECT_EQ(RowsOf(copy), (Rows {{0, 1}}));
}

TEST(Bitmap, AssignedPixelsAreSharedUntilOneSideWrites)
{
    // Every way of writing gives the writer its own pixels and leaves the other side as it was.
    const struct {
        // Each entry changes one pixel of the 2 by 2 picture to A, a value the picture does not
        // contain, so a write always shows in the comparison.
        const char* how;
        void (*write)(TBitmap&);
    } writes[] = {
        {"ScanLine", [](TBitmap& b) { b.ScanLine(1)[0] = A; }},
        {"Pixels", [](TBitmap& b) { b.Pixels()[2] = A; }},
        {"canvas",
            [](TBitmap& b) {
                b.Canvas().FillRect({0, 0, 1, 1}, A);
            }},
        {"draw", [](TBitmap& b) { b.Canvas().Draw(1, 1, *MakeBitmap({{A}})); }},
    };
    const Rows numbered {{0, 1}, {100, 101}};
    for (const auto& write : writes) {
        for (const bool writeTheCopy : {true, false}) {
            SCOPED_TRACE(std::string(write.how) + (writeTheCopy ? " on the copy" : " on the original"));
            auto original = Numbered(2, 2);
            TBitmap copy;
            copy.Assign(*original);
            // Taken before the write, this keeps the shared buffer alive, so the last check can
            // prove that the buffer itself was not modified, whichever side wrote.
            const std::shared_ptr<const PixelBuffer> held = original->SharedPixels();
            // as_const selects the read-only ScanLine. The writable one would give the bitmap its
            // own pixels, and the addresses would differ before anything was written.
            EXPECT_EQ(std::as_const(copy).ScanLine(0), std::as_const(*original).ScanLine(0))
                << "copied on Assign";
            EXPECT_EQ(held->data(), std::as_const(copy).ScanLine(0));

            TBitmap& written = writeTheCopy ? copy : *original;
            write.write(written);
            EXPECT_EQ(RowsOf(writeTheCopy ? *original : copy), numbered);
            EXPECT_NE(RowsOf(written), numbered);
            EXPECT_EQ(*held, (PixelBuffer {0, 1, 100, 101}));
        }
    }
}

} // namespace
} // namespace kv
