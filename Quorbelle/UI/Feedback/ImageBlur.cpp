#include "Quorbelle/UI/Feedback/ImageBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if !defined(__SSE2__)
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
#endif

#if defined(__SSE2__)
// A pixel's four channels, one to a 32-bit lane.
inline __m128i channels(uint32_t px) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(px)), zero), zero);
}

// The channels' sums divided by the width, rounded down: a float quotient of whole numbers
// below 2^24 is correctly rounded, so it never reaches the next whole number, and is exact
// when the division is.
inline uint32_t meanOf(__m128i sums, __m128 width) {
    const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sums), width));
    const __m128i words = _mm_packs_epi32(q, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// `boxLine` along a row, the four channels at once.
void boxRow(const uint32_t* src, uint32_t* dst, int count, int radius) {
    const __m128 width = _mm_set1_ps(float(2 * radius + 1));
    __m128i sums = _mm_setzero_si128();
    for (int i = 0; i < std::min(radius, count); ++i) sums = _mm_add_epi32(sums, channels(src[i]));
    for (int i = 0; i < count; ++i) {
        const int enter = i + radius, leave = i - radius - 1;
        if (enter < count) sums = _mm_add_epi32(sums, channels(src[enter]));
        if (leave >= 0) sums = _mm_sub_epi32(sums, channels(src[leave]));
        dst[i] = meanOf(sums, width);
    }
}

// `boxLine` down every column of `src` (w × h, packed) into the image, a row at a time: the
// memory is read as it lies, and the columns' sums advance together.
void boxColumns(const uint32_t* src, uint32_t* pixels, int w, int h, int stride, int radius,
                std::vector<uint32_t>& columnSums) {
    const __m128 width = _mm_set1_ps(float(2 * radius + 1));
    columnSums.assign(size_t(w) * 4, 0);  // four lanes a column
    auto* sums = reinterpret_cast<__m128i*>(columnSums.data());
    auto row = [&](int y) { return src + size_t(y) * size_t(w); };
    for (int y = 0; y < std::min(radius, h); ++y)
        for (int x = 0; x < w; ++x)
            _mm_storeu_si128(sums + x, _mm_add_epi32(_mm_loadu_si128(sums + x), channels(row(y)[x])));
    for (int y = 0; y < h; ++y) {
        const int enter = y + radius, leave = y - radius - 1;
        const uint32_t* in = enter < h ? row(enter) : nullptr;
        const uint32_t* out = leave >= 0 ? row(leave) : nullptr;
        uint32_t* dst = pixels + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            __m128i s = _mm_loadu_si128(sums + x);
            if (in) s = _mm_add_epi32(s, channels(in[x]));
            if (out) s = _mm_sub_epi32(s, channels(out[x]));
            _mm_storeu_si128(sums + x, s);
            dst[x] = meanOf(s, width);
        }
    }
}
#endif

} // namespace

void gaussianBlur(QImage& image, double sigma) {
    if (sigma < 0.3 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
#if defined(__SSE2__)
    // Each box across into a second picture, then down from it back into the image.
    std::vector<uint32_t> across(size_t(w) * size_t(h));
    std::vector<uint32_t> sums;
    for (int box : boxSizes(sigma)) {
        const int radius = (box - 1) / 2;
        if (radius <= 0) continue;
        for (int y = 0; y < h; ++y)
            boxRow(pixels + size_t(y) * size_t(stride), across.data() + size_t(y) * size_t(w), w, radius);
        boxColumns(across.data(), pixels, w, h, stride, radius, sums);
    }
#else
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
#endif
}

namespace {
// The enlargement of `upscaleBilinear`, worked out a piece of a row at a time.
class BilinearRows {
public:
    BilinearRows(const QImage& source, QSize size, double ratio);
    QSize size() const { return size_; }
    // Pixels x to x + n − 1 of row y (within the size) into `out`.
    void row(int y, int x, int n, uint32_t* out) const;

private:
    struct Tap {
        int a, b;    // the two source indexes
        uint32_t f;  // weight of b, 0 to 256
    };
    struct Run {
        int from, to;  // pixels, `to` excluded
    };
    static std::vector<Tap> taps(int outputs, int inputs, double ratio);
    QSize size_;
    std::vector<Tap> ys_;
    // Each enlarged source row's longest run of one colour.
    std::vector<Run> flat_;
    // The source's rows enlarged across.
    std::vector<uint32_t> across_;
};
} // namespace

std::vector<BilinearRows::Tap> BilinearRows::taps(int outputs, int inputs, double ratio) {
    std::vector<Tap> out(size_t(std::max(outputs, 0)));
    for (int i = 0; i < outputs; ++i) {
        const double at = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(inputs - 1));
        const int a = int(at);
        const int b = std::min(a + 1, inputs - 1);
        out[size_t(i)] = Tap{a, b, uint32_t(std::lround((at - a) * 256))};
    }
    return out;
}

namespace {
// Mixes two premultiplied pixels, both lane pairs at once.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((p & 0x00FF00FF) * g + (q & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    const uint32_t ag = ((((p >> 8) & 0x00FF00FF) * g + ((q >> 8) & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
    return rb | (ag << 8);
}
// Two rows mixed channel by channel, the same sums as `mix`: this pass writes every pixel of
// an enlargement. Many channels at a time in 16-bit lanes: a channel times its weight is at
// most 255 × 256, and the two weights add up to 256, so no sum overflows.
void mixRowsFrom(size_t i, uchar* __restrict dst, const uchar* __restrict a, const uchar* __restrict b, size_t count,
                 uint32_t f) {
    const uint16_t wb = uint16_t(f), wa = uint16_t(256 - f);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ka = _mm_set1_epi16(short(wa)), kb = _mm_set1_epi16(short(wb));
    for (; i + 16 <= count; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), ka),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), kb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), ka),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), kb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) dst[i] = uchar((uint32_t(a[i]) * wa + uint32_t(b[i]) * wb) >> 8);
}

#if defined(__x86_64__)
// The same with 32 channels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) void mixRowsWide(uchar* __restrict dst, const uchar* __restrict a,
                                                 const uchar* __restrict b, size_t count, uint32_t f) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ka = _mm256_set1_epi16(short(256 - f)), kb = _mm256_set1_epi16(short(f));
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), ka),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), kb)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), ka),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), kb)),
            8);
        // Unpacking and packing both work within 128-bit halves: the bytes keep their order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    mixRowsFrom(i, dst, a, b, count, f);
}
#endif

void mixRows(uchar* __restrict dst, const uchar* __restrict a, const uchar* __restrict b, size_t count, uint32_t f) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        mixRowsWide(dst, a, b, count, f);
        return;
    }
#endif
    mixRowsFrom(0, dst, a, b, count, f);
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

BilinearRows::BilinearRows(const QImage& source, QSize size, double ratio) : size_(size) {
    if (source.isNull() || size.isEmpty()) {
        size_ = QSize();
        return;
    }
    const QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = size.width();
    const auto xs = taps(width, src.width(), ratio);
    ys_ = taps(size.height(), src.height(), ratio);
    // Across first, on the source's few rows; then down, row by row of the output.
    across_.resize(size_t(src.height()) * size_t(width));
    flat_.resize(size_t(src.height()));
    for (int y = 0; y < src.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        uint32_t* dst = across_.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) dst[x] = mix(row[xs[size_t(x)].a], row[xs[size_t(x)].b], xs[size_t(x)].f);
        // The longest run of one colour: a soft glow is flat far from its edges.
        Run best{0, 0};
        for (int x = 0; x < width;) {
            int end = x + 1;
            while (end < width && dst[end] == dst[x]) ++end;
            if (end - x > best.to - best.from) best = Run{x, end};
            x = end;
        }
        flat_[size_t(y)] = best;
    }
}

void BilinearRows::row(int y, int x, int n, uint32_t* out) const {
    if (n <= 0) return;
    const Tap& t = ys_[size_t(y)];
    const size_t width = size_t(size_.width());
    const uint32_t* a = across_.data() + size_t(t.a) * width;
    const uint32_t* b = across_.data() + size_t(t.b) * width;
    auto mixed = [&](int from, int to) {
        if (to <= from) return;
        if (t.f == 0) {
            std::memcpy(out + (from - x), a + from, size_t(to - from) * 4);
            return;
        }
        mixRows(reinterpret_cast<uchar*>(out + (from - x)), reinterpret_cast<const uchar*>(a + from),
                reinterpret_cast<const uchar*>(b + from), size_t(to - from) * 4, t.f);
    };
    // Where both rows are flat the mix is one colour: filled, not worked out pixel by pixel.
    const Run& ra = flat_[size_t(t.a)];
    const Run& rb = flat_[size_t(t.b)];
    const int from = std::max({ra.from, t.f ? rb.from : ra.from, x});
    const int to = std::min({ra.to, t.f ? rb.to : ra.to, x + n});
    if (to - from < 16) {
        mixed(x, x + n);
        return;
    }
    mixed(x, from);
    std::fill(out + (from - x), out + (to - x), mix(a[from], b[from], t.f));
    mixed(to, x + n);
}

void upscaleBilinear(const QImage& source, QImage& target, QRect area, double ratio) {
    area = area.intersected(target.rect());
    if (source.isNull() || area.isEmpty() || target.format() != QImage::Format_ARGB32_Premultiplied) return;
    const BilinearRows rows(source, area.size(), ratio);
    uchar* bits = target.bits();
    const size_t line = size_t(target.bytesPerLine());
    for (int y = 0; y < area.height(); ++y)
        rows.row(y, 0, area.width(), reinterpret_cast<uint32_t*>(bits + size_t(area.y() + y) * line) + area.x());
}

} // namespace qb
