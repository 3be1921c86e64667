// The source index of each target pixel, computed once per column and on demand per row.
#include "platform/graphics/NearestNeighbourStretch.h"

#include <cassert>

namespace kv {

namespace {

// floor(index * sourceSize / targetSize) for an index inside a target of targetSize.
int SourceIndex(int index, int sourceSize, int targetSize)
{
    return int(std::int64_t(index) * sourceSize / targetSize);
}

} // namespace

NearestNeighbourStretch::NearestNeighbourStretch(
    const TRect& target, const TRect& source, const TRect& visible)
    : m_target(target)
    , m_source(source)
    , m_visible(visible)
    , m_columns(std::size_t(visible.Width()))
{
    assert(!target.IsEmpty() && !source.IsEmpty() && !visible.IsEmpty());
    for (int x = visible.left; x < visible.right; ++x)
        m_columns[std::size_t(x - visible.left)]
            = source.left + SourceIndex(x - target.left, source.Width(), target.Width());
    m_needed = {
        m_columns.front(), SourceRow(visible.top), m_columns.back() + 1, SourceRow(visible.bottom - 1) + 1};
}

int NearestNeighbourStretch::SourceRow(int y) const
{
    return m_source.top + SourceIndex(y - m_target.top, m_source.Height(), m_target.Height());
}

} // namespace kv
