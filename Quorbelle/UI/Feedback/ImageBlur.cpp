#include "Quorbelle/UI/Feedback/ImageBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qb {

namespace {

// Widths of three boxes whose succession approximates a Gaussian of this deviation.
std::array<int, 3> boxSizes(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) sizes[size_t(i)] = i < smaller ? lower : upper;
    return sizes;
}

// One box pass along a line of `count` pixels `stride` apart, from `src` into the contiguous
// `dst`, with zeros beyond both ends.
void boxLine(const uint32_t* src, uint32_t* dst, int count, int stride, int radius) {
    const int width = 2 * radius + 1;
    uint32_t sum[4] = {0, 0, 0, 0};
    auto add = [&](uint32_t px, int sign) {
        for (int c = 0; c < 4; ++c) sum[c] += uint32_t(sign) * ((px >> (8 * c)) & 0xFF);
    };
    // The window over [i - radius, i + radius]; start with the pixels up to radius.
    for (int i = 0; i < std::min(radius, count); ++i) add(src[i * stride], 1);
    for (int i = 0; i < count; ++i) {
        const int enter = i + radius, leave = i - radius - 1;
        if (enter < count) add(src[enter * stride], 1);
        if (leave >= 0) add(src[leave * stride], -1);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= ((sum[c] + uint32_t(width / 2)) / uint32_t(width)) << (8 * c);
        dst[i] = out;
    }
}

} // namespace

void gaussianBlur(QImage& image, double sigma) {
    if (sigma < 0.3 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
    std::vector<uint32_t> line(size_t(std::max(w, h)));
    for (int box : boxSizes(sigma)) {
        const int radius = (box - 1) / 2;
        if (radius <= 0) continue;
        for (int y = 0; y < h; ++y) {
            uint32_t* row = pixels + size_t(y) * size_t(stride);
            boxLine(row, line.data(), w, 1, radius);
            std::copy(line.begin(), line.begin() + w, row);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(pixels + x, line.data(), h, stride, radius);
            for (int y = 0; y < h; ++y) pixels[size_t(y) * size_t(stride) + size_t(x)] = line[size_t(y)];
        }
    }
}

} // namespace qb
