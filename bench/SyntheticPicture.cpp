// Writes the synthetic photo-like picture as a binary PPM stream on standard output, row by row
// (memory stays one row at every size), for cjpeg to compress into the comparison's inputs.
// Usage: kelvane_bench_picture WIDTH HEIGHT > picture.ppm
#include "bench/SyntheticPicture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0)
        return 2;
    const bench::SyntheticPicture picture(width, height);
    std::printf("P6\n%d %d\n255\n", width, height);
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        picture.Row(y, row.data());
        if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size())
            return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
