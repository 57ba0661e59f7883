#pragma once
// A Gaussian blur of premultiplied ARGB images, with transparent edges: three box blurs in
// each direction approach the Gaussian closely, at a cost that does not grow with the radius.
#include <QImage>

namespace qb {

// Blurs the image in place; `sigma` is the Gaussian's standard deviation in pixels. The
// image must be Format_ARGB32_Premultiplied; what lies outside it counts as transparent.
void gaussianBlur(QImage& image, double sigma);

} // namespace qb
