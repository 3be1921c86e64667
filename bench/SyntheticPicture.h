// A photo-like test picture of any size, computed one row at a time: smooth light and colour
// (sky and shade), cells with hard edges (objects), fine texture and sensor grain.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

class SyntheticPicture {
public:
    SyntheticPicture(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_wave(TableSize)
    {
        for (int i = 0; i < TableSize; ++i)
            m_wave[std::size_t(i)] = float(std::sin(2 * M_PI * i / TableSize));
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Row y as RGB triples, `Width() * 3` bytes.
    void Row(int y, std::uint8_t* rgb) const
    {
        const double fx = 1.0 / m_width;
        const double fy = 1.0 / m_height;
        const float light = 0.5f + 0.35f * Wave(0.6 * y * fy + 0.1);
        for (int x = 0; x < m_width; ++x) {
            const float large = Wave(1.3 * x * fx + 0.7 * y * fy) * 40.0f;
            // Objects: cells of 97×89 pixels, each with its own tone.
            const std::uint32_t cell = Hash(std::uint32_t(x / 97), std::uint32_t(y / 89));
            const int tone = int(cell & 63) - 32;
            const float texture = Wave(x * 0.043 + y * 0.031) * Wave(y * 0.027 - x * 0.011) * 18.0f;
            const std::uint32_t grain = Hash(std::uint32_t(x), std::uint32_t(y));
            const int noise = int(grain & 15) - 8;
            const int base = int(255 * light + large + texture) + tone + noise;
            std::uint8_t* pixel = rgb + std::size_t(x) * 3;
            pixel[0] = Clamp(base + int((cell >> 8) & 31) - 8);
            pixel[1] = Clamp(base - 10 + int(grain >> 28));
            pixel[2] = Clamp(base - 30 + int((cell >> 16) & 63) - int(large));
        }
    }

private:
    static constexpr int TableSize = 4096;

    // A small integer hash: the picture's grain, the same on every machine.
    static std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
    {
        std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return h;
    }
    static std::uint8_t Clamp(int value) { return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }
    float Wave(double phase) const
    {
        return m_wave[std::size_t(std::int64_t(phase * TableSize) & (TableSize - 1))];
    }

    int m_width;
    int m_height;
    std::vector<float> m_wave;
};

} // namespace bench
