// The bitmap behind the board: exact-colour rectangles, Bresenham lines and pixel reads.
#include "support/raster.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The first pixel of the image, made private to its raster (one detach check: scanLine() makes
// one on every call), and the distance in pixels from one row to the next.
QRgb* pixels(QImage& image) {
    return reinterpret_cast<QRgb*>(image.bits());
}
qsizetype stride(const QImage& image) {
    return image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
}
} // namespace

Raster::Raster(int width, int height) : m_image(width, height, QImage::Format_RGB32) {
    m_image.fill(toRgb(clWhite));
}

void Raster::fill(const QRect& r, TColor c) {
    const QRect area = r.intersected(m_image.rect());
    if (area.isEmpty())
        return;
    const QRgb rgb = toRgb(c);
    const qsizetype step = stride(m_image);
    QRgb* line = pixels(m_image) + static_cast<qsizetype>(area.top()) * step;
    for (int y = area.top(); y <= area.bottom(); ++y, line += step)
        std::fill(line + area.left(), line + area.right() + 1, rgb);
}

void Raster::changed(const QRect& r) {
    const QRect area = r.intersected(m_image.rect());
    if (!area.isEmpty() && m_changed)
        m_changed(area);
}

void Raster::rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1)
        return;
    const QRect whole(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (x2 - x1 > 2 && y2 - y1 > 2) {
        // The ring in the pen colour and the inside in the brush: each pixel written once.
        const QRect inside = whole.adjusted(1, 1, -1, -1);
        fill(QRect(whole.left(), whole.top(), whole.width(), 1), m_pen);
        fill(QRect(whole.left(), whole.bottom(), whole.width(), 1), m_pen);
        fill(QRect(whole.left(), inside.top(), 1, inside.height()), m_pen);
        fill(QRect(whole.right(), inside.top(), 1, inside.height()), m_pen);
        fill(inside, m_brush);
    } else {
        fill(whole, m_pen);
    }
    changed(whole);
}

void Raster::moveTo(int x, int y) {
    m_penX = x;
    m_penY = y;
}

void Raster::lineTo(int x, int y) {
    int x0 = m_penX;
    int y0 = m_penY;
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    const QRgb rgb = toRgb(m_pen);
    QRgb* const bits = pixels(m_image);
    const qsizetype step = stride(m_image);
    const int w = width();
    const int h = height();
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        if (x0 >= 0 && x0 < w && y0 >= 0 && y0 < h)
            bits[static_cast<qsizetype>(y0) * step + x0] = rgb;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    changed(QRect(QPoint(std::min(m_penX, x), std::min(m_penY, y)),
                  QPoint(std::max(m_penX, x), std::max(m_penY, y))));
    m_penX = x;
    m_penY = y;
}

TColor Raster::pixel(int x, int y) const {
    if (x < 0 || x >= width() || y < 0 || y >= height())
        return clInvalid;
    return fromRgb(reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]) & 0xFFFFFFu;
}
