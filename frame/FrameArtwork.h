// The eight bitmaps of the drawn window frame, each handed out as a complete 24-bit Windows
// bitmap file. Start at FramePieces, the table that names and sizes every piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class FramePiece {
    TitleLeft, // title bar, left end with the close box
    TitleRight, // title bar, right end with the zoom and collapse boxes
    BottomLeftCorner,
    BottomRightCorner,
    LeftBorder, // stretched to the border's height
    TitleMiddle, // stretched to the title bar's free width
    BottomBorder, // stretched to the border's width
    RightBorder, // stretched to the border's height
};

struct FramePieceInfo {
    FramePiece piece;
    const char* component; // the picture component of the main window that shows the piece
    const char* resourceName; // how the form description refers to the piece's bitmap
    int width;
    int height;
};

// One row per piece, in the order of FramePiece.
inline constexpr std::array<FramePieceInfo, 8> FramePieces = {{
    {FramePiece::TitleLeft, "Image4", "FRAME_TITLE_LEFT", 38, 22},
    {FramePiece::TitleRight, "Image5", "FRAME_TITLE_RIGHT", 55, 22},
    {FramePiece::BottomLeftCorner, "Image6", "FRAME_BOTTOM_LEFT", 6, 7},
    {FramePiece::BottomRightCorner, "Image7", "FRAME_BOTTOM_RIGHT", 7, 7},
    {FramePiece::LeftBorder, "Image8", "FRAME_LEFT_BORDER", 6, 75},
    {FramePiece::TitleMiddle, "Image9", "FRAME_TITLE_MIDDLE", 9, 22},
    {FramePiece::BottomBorder, "Image10", "FRAME_BOTTOM_BORDER", 150, 7},
    {FramePiece::RightBorder, "Image11", "FRAME_RIGHT_BORDER", 7, 75},
}};

static_assert(
    [] {
        for (std::size_t index = 0; index < FramePieces.size(); ++index) {
            if (FramePieces[index].piece != FramePiece(index))
                return false;
        }
        return true;
    }(),
    "FramePieces is indexed by FramePiece");

constexpr const FramePieceInfo& FramePieceDescription(FramePiece piece)
{
    return FramePieces[std::size_t(piece)];
}
constexpr const char* FramePieceComponentName(FramePiece piece)
{
    return FramePieceDescription(piece).component;
}
constexpr const char* FramePieceResourceName(FramePiece piece)
{
    return FramePieceDescription(piece).resourceName;
}

constexpr std::optional<FramePiece> FramePieceByResourceName(std::string_view resourceName)
{
    for (const auto& info : FramePieces) {
        if (resourceName == info.resourceName)
            return info.piece;
    }
    return std::nullopt;
}

constexpr std::optional<FramePiece> FramePieceByComponentName(std::string_view component)
{
    for (const auto& info : FramePieces) {
        if (component == info.component)
            return info.piece;
    }
    return std::nullopt;
}

// The piece drawn by its rules and stored as a Windows bitmap file: 54 bytes of headers, no
// colour table, rows bottom-up as blue, green, red, each padded to a multiple of 4 bytes.
[[nodiscard]] std::vector<std::uint8_t> FramePieceBitmapFile(FramePiece piece);

// The same, looked up by resource name; nothing for a name that is no frame piece.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> FramePieceBitmapFileByName(
    std::string_view resourceName);
