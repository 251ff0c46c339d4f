// The 2D transform of the display tree, apart from SDL so the software
// compositor can be driven without it.
#pragma once

#include <optional>

#include "Display.h"

namespace plat {

// p' = (a x + c y + tx, b x + d y + ty)
struct Affine2D {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(double x, double y) const { return Point{a * x + c * y + tx, b * x + d * y + ty}; }
    // This transform followed by outer.
    Affine2D then(const Affine2D& outer) const;
    std::optional<Affine2D> inverse() const;
};

}  // namespace plat
