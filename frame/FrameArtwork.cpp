// Draws the eight frame pieces from their rules into a grid of palette colours and stores each
// grid as a 24-bit Windows bitmap file (the platform's BitmapFile24). The strips and corners are tables of
// lines; the two title-bar ends are drawn in steps, each step painting over the ones before it.
#include "frame/FrameArtwork.h"

#include "frame/FramePalette.h"
#include "platform/graphics/BitmapFileWriter.h"

#include <cassert>
#include <iterator>
#include <span>

namespace {

using enum FrameColor;

// A piece's pixels while it is drawn, top row first. Spans are inclusive at both ends, the way
// the artwork rules count them.
class PieceGrid {
public:
    PieceGrid(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_cells(std::size_t(width) * std::size_t(height), Face)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    FrameColor At(int x, int y) const { return m_cells[Index(x, y)]; }
    void Set(int x, int y, FrameColor color) { m_cells[Index(x, y)] = color; }

    void Row(int y, int fromX, int toX, FrameColor color)
    {
        for (int x = fromX; x <= toX; ++x)
            Set(x, y, color);
    }
    void Column(int x, int fromY, int toY, FrameColor color)
    {
        for (int y = fromY; y <= toY; ++y)
            Set(x, y, color);
    }

private:
    std::size_t Index(int x, int y) const
    {
        assert(x >= 0 && x < m_width && y >= 0 && y < m_height && "frame artwork drawn off its piece");
        return std::size_t(y) * std::size_t(m_width) + std::size_t(x);
    }

    int m_width;
    int m_height;
    std::vector<FrameColor> m_cells;
};

// ---- Strips and corners: tables of lines, one letter per pixel ----------------------------

// The letters the line tables are written in.
struct ColorLetter {
    char letter;
    FrameColor color;
};
constexpr ColorLetter ColorLetters[] = {
    {'O', Outline},
    {'X', BoxLine},
    {'D', DropShadow},
    {'g', DarkGrey},
    {'s', Shadow},
    {'m', MidGrey},
    {'v', Silver},
    {'f', Face},
    {'p', PaleGrey},
    {'l', Light},
    {'h', Highlight},
    {'b', Bright},
    {'w', NearWhite},
};

constexpr std::optional<FrameColor> ColorOfLetter(char letter)
{
    for (const auto& entry : ColorLetters) {
        if (entry.letter == letter)
            return entry.color;
    }
    return std::nullopt;
}

enum class LineAxis {
    Rows, // each run names rows; its letters go across the columns from the left
    Columns, // each run names columns; its letters go down the rows from the top
};

// Lines `first` to `last` (inclusive) all read `colors`.
struct LineRun {
    int first;
    int last;
    std::string_view colors;
};

struct LineArt {
    LineAxis axis;
    std::span<const LineRun> runs;
};

// A line table is well formed when its runs cover every line of the piece once, in order, and
// every run spells a known colour for each pixel across the line.
constexpr bool IsWellFormed(const LineArt& art, FramePiece piece)
{
    const FramePieceInfo& info = FramePieceDescription(piece);
    const int lines = art.axis == LineAxis::Rows ? info.height : info.width;
    const int across = art.axis == LineAxis::Rows ? info.width : info.height;
    int next = 0;
    for (const auto& run : art.runs) {
        if (run.first != next || run.last < run.first || int(run.colors.size()) != across)
            return false;
        for (char letter : run.colors) {
            if (!ColorOfLetter(letter))
                return false;
        }
        next = run.last + 1;
    }
    return next == lines;
}

void PaintLines(PieceGrid& grid, const LineArt& art)
{
    for (const auto& run : art.runs) {
        for (int line = run.first; line <= run.last; ++line) {
            for (int along = 0; along < int(run.colors.size()); ++along) {
                const FrameColor color = *ColorOfLetter(run.colors[std::size_t(along)]);
                if (art.axis == LineAxis::Rows)
                    grid.Set(along, line, color);
                else
                    grid.Set(line, along, color);
            }
        }
    }
}

// Every row of the title-bar middle is one colour, so stretching it sideways changes nothing.
constexpr LineRun TitleMiddleColumns[] = {
    {0, 8, "OhffffffffffffffffffsO"},
};

// The two mark rows 60 and 61 are grooves across the border.
constexpr LineRun LeftBorderRows[] = {
    {0, 59, "OhffsO"},
    {60, 60, "OgsggO"},
    {61, 61, "OhhhhO"},
    {62, 74, "OhffsO"},
};

// From the mark down the lit line turns bright and the outermost column drop shadow.
constexpr LineRun RightBorderRows[] = {
    {0, 59, "OhffsOO"},
    {60, 60, "ObsssOD"},
    {61, 61, "ObhhhOD"},
    {62, 74, "ObffsOD"},
};

// Marks at columns 14-15 and 136-137; from column 135 on the lit line is bright.
constexpr LineRun BottomBorderColumns[] = {
    {0, 13, "OhffsOD"},
    {14, 14, "OssssOD"},
    {15, 15, "OhhhhOD"},
    {16, 134, "OhffsOD"},
    {135, 135, "ObffsOD"},
    {136, 136, "ObgggOD"},
    {137, 137, "ObhhhOD"},
    {138, 149, "ObffsOD"},
};

constexpr LineRun BottomLeftCornerRows[] = {
    {0, 0, "OhffsO"},
    {1, 1, "Ohffsh"},
    {2, 3, "Ohffff"},
    {4, 4, "Ohssss"},
    {5, 5, "OOOOOO"},
    {6, 6, "OOODDD"},
};

constexpr LineRun BottomRightCornerRows[] = {
    {0, 0, "ObffsOD"},
    {1, 1, "bbffsOD"},
    {2, 3, "ffffsOD"},
    {4, 4, "sssssOD"},
    {5, 5, "OOOOOOD"},
    {6, 6, "DDDDDDD"},
};

constexpr LineArt TitleMiddleArt {LineAxis::Columns, TitleMiddleColumns};
constexpr LineArt LeftBorderArt {LineAxis::Rows, LeftBorderRows};
constexpr LineArt RightBorderArt {LineAxis::Rows, RightBorderRows};
constexpr LineArt BottomBorderArt {LineAxis::Columns, BottomBorderColumns};
constexpr LineArt BottomLeftCornerArt {LineAxis::Rows, BottomLeftCornerRows};
constexpr LineArt BottomRightCornerArt {LineAxis::Rows, BottomRightCornerRows};

static_assert(IsWellFormed(TitleMiddleArt, FramePiece::TitleMiddle));
static_assert(IsWellFormed(LeftBorderArt, FramePiece::LeftBorder));
static_assert(IsWellFormed(RightBorderArt, FramePiece::RightBorder));
static_assert(IsWellFormed(BottomBorderArt, FramePiece::BottomBorder));
static_assert(IsWellFormed(BottomLeftCornerArt, FramePiece::BottomLeftCorner));
static_assert(IsWellFormed(BottomRightCornerArt, FramePiece::BottomRightCorner));

// ---- Title-bar ends: drawn in steps ------------------------------------------------------

enum class BoxKind { Close, Zoom, Collapse };

// A 13 × 13 box with its top-left corner at (bx, by): a recess, a box-line square with a lit
// inner edge and a diagonal ramp inside, and a relief below and to the right.
void PaintBox(PieceGrid& grid, int bx, int by, BoxKind kind)
{
    grid.Row(by, bx, bx + 11, DarkGrey);
    grid.Column(bx, by, by + 11, DarkGrey);

    grid.Row(by + 1, bx + 1, bx + 11, BoxLine);
    grid.Row(by + 11, bx + 1, bx + 11, BoxLine);
    grid.Column(bx + 1, by + 1, by + 11, BoxLine);
    grid.Column(bx + 11, by + 1, by + 11, BoxLine);

    grid.Set(bx + 2, by + 2, Bright);
    grid.Row(by + 2, bx + 3, bx + 10, Light);
    grid.Column(bx + 2, by + 3, by + 10, Light);
    grid.Column(bx + 10, by + 3, by + 10, DarkGrey);
    grid.Row(by + 10, bx + 3, bx + 10, DarkGrey);

    // Diagonal bands two pixels wide, dark at the top left.
    for (int j = 0; j < 7; ++j) {
        for (int i = 0; i < 7; ++i)
            grid.Set(bx + 3 + i, by + 3 + j, FrameBoxRamp[std::size_t((i + j) / 2)]);
    }

    grid.Row(by + 12, bx + 1, bx + 11, Highlight);
    grid.Column(bx + 12, by + 1, by + 12, kind == BoxKind::Collapse ? NearWhite : Highlight);

    if (kind == BoxKind::Zoom) {
        // A smaller square in the box's top-left corner.
        grid.Column(bx + 7, by + 2, by + 7, BoxLine);
        grid.Row(by + 7, bx + 2, bx + 7, BoxLine);
    }
    if (kind == BoxKind::Collapse) {
        // Two bars across the box.
        grid.Row(by + 5, bx + 1, bx + 11, BoxLine);
        grid.Row(by + 7, bx + 1, bx + 11, BoxLine);
    }
}

// Six light stripes on rows 4, 6, …, 14 over columns [lightFrom, lightTo], each with a dark one
// a row below and a column to the right.
void PaintPinstripes(PieceGrid& grid, int lightFrom, int lightTo)
{
    for (int y = 4; y <= 14; y += 2) {
        grid.Row(y, lightFrom, lightTo, Light);
        grid.Row(y + 1, lightFrom + 1, lightTo + 1, DarkGrey);
    }
}

void PaintTitleLeft(PieceGrid& grid)
{
    grid.Row(0, 0, 37, Outline);
    grid.Column(0, 0, 21, Outline);
    grid.Row(1, 1, 37, Highlight);
    grid.Column(1, 1, 21, Highlight);
    PaintPinstripes(grid, 21, 36);
    PaintBox(grid, 4, 4, BoxKind::Close);
    // The shade and the content outline begin where the left border's columns 4 and 5 run up.
    grid.Row(20, 4, 37, Shadow);
    grid.Set(4, 21, Shadow);
    grid.Row(21, 5, 37, Outline);
}

void PaintTitleRight(PieceGrid& grid)
{
    grid.Row(0, 0, 53, Outline);
    grid.Column(54, 0, 20, DropShadow);
    grid.Set(54, 21, Outline);
    grid.Row(1, 0, 52, Highlight);
    grid.Column(53, 1, 21, Outline);
    grid.Column(52, 2, 21, Shadow);
    PaintPinstripes(grid, 0, 15);
    PaintBox(grid, 21, 4, BoxKind::Zoom);
    PaintBox(grid, 37, 4, BoxKind::Collapse);
    // Row 21 meets the right border: outline over its column 0, highlight over column 1, and
    // its face columns 2 and 3 stay face.
    grid.Row(20, 0, 49, Shadow);
    grid.Row(21, 0, 48, Outline);
    grid.Set(49, 21, Highlight);
}

// ---- The piece table and the file format -------------------------------------------------

void PaintTitleMiddle(PieceGrid& grid)
{
    PaintLines(grid, TitleMiddleArt);
}
void PaintLeftBorder(PieceGrid& grid)
{
    PaintLines(grid, LeftBorderArt);
}
void PaintRightBorder(PieceGrid& grid)
{
    PaintLines(grid, RightBorderArt);
}
void PaintBottomBorder(PieceGrid& grid)
{
    PaintLines(grid, BottomBorderArt);
}
void PaintBottomLeftCorner(PieceGrid& grid)
{
    PaintLines(grid, BottomLeftCornerArt);
}
void PaintBottomRightCorner(PieceGrid& grid)
{
    PaintLines(grid, BottomRightCornerArt);
}

struct PieceArtwork {
    FramePiece piece;
    void (*paint)(PieceGrid&);
};

// Indexed by FramePiece.
constexpr PieceArtwork Artwork[] = {
    {FramePiece::TitleLeft, PaintTitleLeft},
    {FramePiece::TitleRight, PaintTitleRight},
    {FramePiece::BottomLeftCorner, PaintBottomLeftCorner},
    {FramePiece::BottomRightCorner, PaintBottomRightCorner},
    {FramePiece::LeftBorder, PaintLeftBorder},
    {FramePiece::TitleMiddle, PaintTitleMiddle},
    {FramePiece::BottomBorder, PaintBottomBorder},
    {FramePiece::RightBorder, PaintRightBorder},
};
static_assert(
    [] {
        for (std::size_t index = 0; index < std::size(Artwork); ++index) {
            if (Artwork[index].piece != FramePiece(index))
                return false;
        }
        return std::size(Artwork) == FramePieces.size();
    }(),
    "Artwork is indexed by FramePiece");

PieceGrid DrawPiece(FramePiece piece)
{
    const FramePieceInfo& info = FramePieceDescription(piece);
    PieceGrid grid(info.width, info.height);
    Artwork[std::size_t(piece)].paint(grid);
    return grid;
}

std::vector<std::uint8_t> EncodeBitmapFile(const PieceGrid& grid)
{
    return kv::BitmapFile24(grid.Width(), grid.Height(), [&grid](int y, std::span<kv::TColor> row) {
        for (int x = 0; x < grid.Width(); ++x)
            row[std::size_t(x)] = RgbOf(grid.At(x, y));
    });
}

} // namespace

std::vector<std::uint8_t> FramePieceBitmapFile(FramePiece piece)
{
    return EncodeBitmapFile(DrawPiece(piece));
}

std::optional<std::vector<std::uint8_t>> FramePieceBitmapFileByName(std::string_view resourceName)
{
    if (const auto piece = FramePieceByResourceName(resourceName))
        return FramePieceBitmapFile(*piece);
    return std::nullopt;
}
