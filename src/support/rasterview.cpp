// Painting of the board raster, limited to the rectangles that changed.
#include "support/rasterview.h"

#include <QPaintEvent>
#include <QPainter>

RasterView::RasterView(Raster& raster, QWidget* parent) : QWidget(parent), m_raster(raster) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(raster.width(), raster.height());
    m_raster.setChangeListener([this](const QRect& r) { update(r); });
}

void RasterView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& r : event->region())
        painter.drawImage(r, m_raster.image(), r);
}
