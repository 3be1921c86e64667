// The decode stage alone, for builds without Google Benchmark (the WebAssembly build under node):
// loads a JPEG file and decodes its centred 587×571 region, as the program's one draw does,
// REPEATS times, and prints the median time of one in milliseconds.
// Usage: kelvane_bench_region FILE [REPEATS]   (default 9)
#include "platform/graphics/TJPEGImage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvane_bench_region FILE [REPEATS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    constexpr int ShownWidth = 587;
    constexpr int ShownHeight = 571;
    std::vector<std::uint32_t> pixels(std::size_t(ShownWidth) * ShownHeight);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        kv::TJPEGImage image;
        image.LoadFromFile(path);
        const int left = (image.Width() - ShownWidth) / 2;
        const int top = (image.Height() - ShownHeight) / 2;
        image.ReadRegion({left, top, left + ShownWidth, top + ShownHeight}, pixels.data(), ShownWidth);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}
