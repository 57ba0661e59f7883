#pragma once
// Filters for the glows: a Gaussian blur of premultiplied ARGB images, with transparent edges: three box blurs in
// each direction approach the Gaussian closely, at a cost that does not grow with the radius;
// and the bilinear enlargement that brings a glow drawn coarsely to full resolution.
#include <QImage>

namespace qb {

// Blurs the image in place; `sigma` is the Gaussian's standard deviation in pixels. The
// image must be Format_ARGB32_Premultiplied; what lies outside it counts as transparent.
void gaussianBlur(QImage& image, double sigma);

// A bilinear enlargement of a premultiplied ARGB image to `size`: output pixel x samples the
// source at (x + 0.5) × ratio − 0.5 (ratio = source pixels per output pixel), rows alike;
// beyond its edges the source repeats its border.
QImage upscaleBilinear(const QImage& source, QSize size, double ratio);
// The same enlargement written over `area` of `target` (premultiplied ARGB, holding the area).
void upscaleBilinear(const QImage& source, QImage& target, QRect area, double ratio);

} // namespace qb
