// The one stretch of the platform, shared by TGraphic::StretchDraw and TCanvas::CopyRect:
// nearest neighbour, by pixel replication and deletion. Each target pixel takes exactly one source
// pixel, index floor(target index × source size ÷ target size) on each axis (one to one for
// equal sizes); nothing is blended.
#pragma once

#include "platform/graphics/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class NearestNeighbourStretch {
public:
    // `target` shows the source rectangle `source` (each in its own surface's coordinates; both
    // not empty); only the target pixels in `visible` (inside `target`, not empty) are drawn.
    NearestNeighbourStretch(const TRect& target, const TRect& source, const TRect& visible);

    // The source pixels that the visible target pixels take.
    const TRect& Needed() const { return m_needed; }

    // Writes the visible target pixels. `sourceLine(row)` gives the pixels of source row `row`
    // from column readable.left on; it is asked only for rows inside `readable`, once for each
    // visible target row, from the top down. `targetLine(y)` gives target row y. Target pixels
    // whose source pixel lies outside `readable` keep what they had.
    template <typename SourceLine, typename TargetLine>
    void Draw(const TRect& readable, SourceLine&& sourceLine, TargetLine&& targetLine) const
    {
        const bool everyColumn = readable.left <= m_needed.left && m_needed.right <= readable.right;
        for (int y = m_visible.top; y < m_visible.bottom; ++y) {
            const int sourceRow = SourceRow(y);
            if (sourceRow < readable.top || sourceRow >= readable.bottom)
                continue;
            const std::uint32_t* source = sourceLine(sourceRow);
            std::uint32_t* row = targetLine(y) + m_visible.left;
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                const int column = m_columns[i];
                if (everyColumn || (column >= readable.left && column < readable.right))
                    row[i] = source[column - readable.left];
            }
        }
    }

private:
    int SourceRow(int y) const;

    TRect m_target;
    TRect m_source;
    TRect m_visible;
    std::vector<int> m_columns; // the source column of each visible target column
    TRect m_needed;
};

} // namespace kv
