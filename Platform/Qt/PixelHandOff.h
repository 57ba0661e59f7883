#pragma once
// Pixels that Qt's painter writes, or Qt copies, for our code. Qt is not built for the thread
// checker, which is told to overlook what those libraries do: told here, from our own frames,
// the accesses are checked as ours. A picture drawn on one thread and read on another without
// a hand-off between them is then reported with the two of our frames that touched it. Nothing
// happens outside that check.
#include "Platform/Support/ThreadHandOff.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstddef>

namespace qb {

namespace detail {
template <class Tell>
inline void eachPixelRow([[maybe_unused]] const QImage& image, [[maybe_unused]] const QRect& rect,
                         [[maybe_unused]] Tell tell) {
#if defined(__SANITIZE_THREAD__)
    const QRect within = rect & image.rect();
    if (within.isEmpty() || image.depth() % 8 != 0) return;
    const size_t pixel = size_t(image.depth() / 8), line = size_t(image.bytesPerLine());
    // Read through constBits: bits() would make a copy of a shared picture first.
    const uchar* bits = image.constBits();
    for (int y = within.top(); y <= within.bottom(); ++y)
        tell(bits + size_t(y) * line + size_t(within.left()) * pixel, size_t(within.width()) * pixel);
#endif
}
} // namespace detail

// This thread wrote the rectangle's pixels (Qt's painter did, for it).
inline void tellPixelsWritten(const QImage& image, const QRect& rect) {
    detail::eachPixelRow(image, rect, [](const void* p, size_t n) { tellWritten(p, n); });
}
inline void tellPixelsWritten(const QImage& image) { tellPixelsWritten(image, image.rect()); }
inline void tellPixelsWritten(const QImage& image, const QRegion& region) {
    for (const QRect& r : region) tellPixelsWritten(image, r);
}

// This thread is about to read the rectangle's pixels (Qt will, for it: a copy, a drawing).
inline void tellPixelsRead(const QImage& image, const QRect& rect) {
    detail::eachPixelRow(image, rect, [](const void* p, size_t n) { tellRead(p, n); });
}
inline void tellPixelsRead(const QImage& image) { tellPixelsRead(image, image.rect()); }

} // namespace qb
