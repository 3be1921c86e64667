// Pixel storage: buffers on either side of the heap/mapping threshold and of the huge-page
// rounding hold their pixels, and freeing one never touches its neighbours.
#include "platform/graphics/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {
namespace {

TEST(PixelBuffer, BuffersOfEverySizeKeepTheirPixelsWhileOthersComeAndGo)
{
    constexpr std::size_t MB = std::size_t(1) << 20;
    // Bytes: below the mapping threshold, at it, with a rest of less and more than half a huge
    // page, exactly whole huge pages, and the program's 600×600 client area.
    const std::size_t sizes[] = {4, MB - 4, MB, 2 * MB + 4, 3 * MB - 4, 3 * MB, 4 * MB, 600 * 600 * 4};
    std::vector<std::unique_ptr<PixelBuffer>> buffers;
    for (const std::size_t bytes : sizes) {
        const std::size_t count = bytes / 4;
        buffers.push_back(std::make_unique<PixelBuffer>(count, std::uint32_t(count)));
        buffers.back()->back() = 0xC0FFEE;
    }
    // Free every other one, then allocate again, in another order.
    for (std::size_t i = 0; i < buffers.size(); i += 2)
        buffers[i].reset();
    for (std::size_t i = buffers.size(); i-- > 0;)
        if (!buffers[i])
            buffers[i] = std::make_unique<PixelBuffer>(sizes[i] / 4, std::uint32_t(sizes[i] / 4));
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const PixelBuffer& buffer = *buffers[i];
        ASSERT_EQ(buffer.size(), sizes[i] / 4);
        EXPECT_EQ(buffer.front(), std::uint32_t(buffer.size()));
        EXPECT_EQ(buffer[buffer.size() / 2], std::uint32_t(buffer.size()));
        if (i % 2) {
            EXPECT_EQ(buffer.back(), 0xC0FFEEu);
        }
    }
    PixelBuffer copy = *buffers.back();
    buffers.clear();
    EXPECT_EQ(copy.front(), copy.size());
}

} // namespace
} // namespace kv
