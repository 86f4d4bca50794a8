// A bitmap with a brush, a pen and pixel-exact rectangles and lines, read back pixel by pixel.
#pragma once

#include "support/colors.h"

#include <QImage>
#include <QRect>
#include <functional>

// Pixel contract, in the caller's terms (x grows right, y grows down, origin top-left):
// - rectangle(x1, y1, x2, y2) covers x1 .. x2-1 and y1 .. y2-1 (right and bottom edges
//   excluded): the outermost ring of that area takes the pen colour, the inside the brush.
//   rectangle(x, y, x+20, y+20) so paints a gray ring on columns x, x+19 and rows y, y+19
//   and an 18 x 18 interior. Parts outside the raster are clipped.
// - moveTo(x, y) then lineTo(x2, y2) draws a 1-pixel line in the pen colour that includes its
//   start point and not its end point; the pen position becomes (x2, y2).
// - pixel(x, y) is exactly the colour last written there; outside the raster it is clInvalid.
// Every change reports the rectangle it touched to the change listener (for repainting).
class Raster {
public:
    Raster(int width, int height);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    TColor brushColor() const { return m_brush; }
    TColor penColor() const { return m_pen; }
    void setBrushColor(TColor c) { m_brush = c; }
    void setPenColor(TColor c) { m_pen = c; }

    void rectangle(int x1, int y1, int x2, int y2);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    TColor pixel(int x, int y) const;

    const QImage& image() const { return m_image; }
    void setChangeListener(std::function<void(const QRect&)> listener) {
        m_changed = std::move(listener);
    }

private:
    void fill(const QRect& r, TColor c);
    void changed(const QRect& r);

    QImage m_image;
    TColor m_brush = clWhite;
    TColor m_pen = clBlack;
    int m_penX = 0;
    int m_penY = 0;
    std::function<void(const QRect&)> m_changed;
};
