// What a form window paints into a device context of the test's own (WM_PRINTCLIENT), read back
// as 0x00RRGGBB, `width` by `height` screen pixels.
#pragma once

#include "platform/runtime/Win32Api.h"

#include <cstdint>
#include <vector>

namespace kv::test {

inline std::vector<std::uint32_t> PaintedClient(HWND window, int width, int height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + std::size_t(width) * std::size_t(height));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    for (auto& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

} // namespace kv::test
