#include "Quorbelle/UI/Feedback/ImageBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    const uint32_t width = uint32_t(2 * radius + 1);
    // Division by the width as a multiplication: exact for sums up to 255 × width.
    const uint64_t inverse = ((uint64_t(1) << 32) + width - 1) / width;
    uint32_t a = 0, r = 0, g = 0, b = 0;
    auto add = [&](uint32_t px) {
        a += px >> 24, r += (px >> 16) & 0xFF, g += (px >> 8) & 0xFF, b += px & 0xFF;
    };
    auto remove = [&](uint32_t px) {
        a -= px >> 24, r -= (px >> 16) & 0xFF, g -= (px >> 8) & 0xFF, b -= px & 0xFF;
    };
    auto mean = [&](uint32_t sum) { return uint32_t((uint64_t(sum) * inverse) >> 32); };
    // The window over [i - radius, i + radius]; start with the pixels up to radius.
    for (int i = 0; i < std::min(radius, count); ++i) add(src[i * stride]);
    for (int i = 0; i < count; ++i) {
        const int enter = i + radius, leave = i - radius - 1;
        if (enter < count) add(src[enter * stride]);
        if (leave >= 0) remove(src[leave * stride]);
        dst[i] = (mean(a) << 24) | (mean(r) << 16) | (mean(g) << 8) | mean(b);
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

namespace {
struct Tap {
    int a, b;       // the two source indexes
    uint32_t f;     // weight of b, 0 to 256
};
std::vector<Tap> taps(int outputs, int inputs, double ratio) {
    std::vector<Tap> out(size_t(std::max(outputs, 0)));
    for (int i = 0; i < outputs; ++i) {
        const double at = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(inputs - 1));
        const int a = int(at);
        const int b = std::min(a + 1, inputs - 1);
        out[size_t(i)] = Tap{a, b, uint32_t(std::lround((at - a) * 256))};
    }
    return out;
}
// Mixes two premultiplied pixels, both lane pairs at once.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((p & 0x00FF00FF) * g + (q & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    const uint32_t ag = ((((p >> 8) & 0x00FF00FF) * g + ((q >> 8) & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    return rb | (ag << 8);
}
// Two rows mixed channel by channel, the same sums as `mix`: this pass writes every pixel of
// an enlargement, so it is built for the compiler to run on many channels at once.
__attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic"))) void
mixRows(uchar* __restrict dst, const uchar* __restrict a, const uchar* __restrict b, size_t count, uint32_t f) {
    const uint16_t wb = uint16_t(f), wa = uint16_t(256 - f);
    for (size_t i = 0; i < count; ++i) dst[i] = uchar((uint32_t(a[i]) * wa + uint32_t(b[i]) * wb) >> 8);
}
} // namespace

QImage upscaleBilinear(const QImage& source, QSize size, double ratio) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || size.isEmpty()) {
        out.fill(Qt::transparent);
        return out;
    }
    upscaleBilinear(source, out, out.rect(), ratio);
    return out;
}

void upscaleBilinear(const QImage& source, QImage& target, QRect area, double ratio) {
    area = area.intersected(target.rect());
    if (source.isNull() || area.isEmpty() || target.format() != QImage::Format_ARGB32_Premultiplied) return;
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = area.width();
    const auto xs = taps(width, src.width(), ratio);
    const auto ys = taps(area.height(), src.height(), ratio);
    // Across first, on the source's few rows; then down, row by row of the output.
    std::vector<uint32_t> across(size_t(src.height()) * size_t(width));
    for (int y = 0; y < src.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        uint32_t* dst = across.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) dst[x] = mix(row[xs[size_t(x)].a], row[xs[size_t(x)].b], xs[size_t(x)].f);
    }
    uchar* bits = target.bits();
    const size_t line = size_t(target.bytesPerLine());
    for (int y = 0; y < area.height(); ++y) {
        const Tap& t = ys[size_t(y)];
        uchar* dst = bits + size_t(area.y() + y) * line + size_t(area.x()) * 4;
        const auto* a = reinterpret_cast<const uchar*>(across.data() + size_t(t.a) * size_t(width));
        const auto* b = reinterpret_cast<const uchar*>(across.data() + size_t(t.b) * size_t(width));
        if (t.f == 0) {
            std::memcpy(dst, a, size_t(width) * 4);
            continue;
        }
        mixRows(dst, a, b, size_t(width) * 4, t.f);
    }
}

} // namespace qb
