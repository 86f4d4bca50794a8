// Pixel-by-pixel comparison of a raster with the picture a test expects.
#pragma once

#include "support/raster.h"

#include <QString>

// The first pixel of the raster whose colour differs from expected(x, y), as text; empty when
// every pixel matches.
template <typename Expected> QString firstMismatch(const Raster& r, Expected expected) {
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (r.pixel(x, y) != expected(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(r.pixel(x, y), 6, 16, QLatin1Char('0'))
                    .arg(expected(x, y), 6, 16, QLatin1Char('0'));
    return QString();
}
