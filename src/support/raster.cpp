// The bitmap behind the board: exact-colour rectangles, Bresenham lines and pixel reads.
#include "support/raster.h"

#include <cstdlib>

Raster::Raster(int width, int height) : m_image(width, height, QImage::Format_RGB32) {
    m_image.fill(toRgb(clWhite));
}

void Raster::fill(const QRect& r, TColor c) {
    const QRect area = r.intersected(m_image.rect());
    if (area.isEmpty())
        return;
    const QRgb rgb = toRgb(c);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] = rgb;
    }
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
    fill(whole, m_pen);
    if (x2 - x1 > 2 && y2 - y1 > 2)
        fill(whole.adjusted(1, 1, -1, -1), m_brush);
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
    const QRect bounds = m_image.rect();
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        if (bounds.contains(x0, y0))
            reinterpret_cast<QRgb*>(m_image.scanLine(y0))[x0] = rgb;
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
    if (!m_image.rect().contains(x, y))
        return clInvalid;
    return fromRgb(reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]) & 0xFFFFFFu;
}
