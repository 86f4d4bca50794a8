// Painting of the board raster, limited to the rectangles that changed.
#include "support/rasterview.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cstring>

RasterView::RasterView(Raster& raster, QWidget* parent) : QWidget(parent), m_raster(raster) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(raster.width(), raster.height());
    m_raster.setChangeListener([this](const QRect& r) { changed(r); });
}

void RasterView::changed(const QRect& r) {
    if (m_holding)
        m_held += r;
    else
        update(r);
}

void RasterView::paintHeldNow() {
    m_holding = false;
    if (m_held.isEmpty())
        return;
    const QRegion region = m_held;
    m_held = QRegion();
    if (!paintIntoWindow(region))
        repaint(region);
}

namespace {

// The raster's pixels are opaque 0xFFRRGGBB words (RGB32), the same bytes in these formats
// (X11's backing store is premultiplied ARGB, the offscreen one RGB).
bool sameOpaqueBytes(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

// A widget stacked above this one and overlapping it (the records panel) must keep its pixels.
bool RasterView::coveredBySibling() const {
    const QObjectList& siblings = parentWidget()->children();
    const qsizetype self = siblings.indexOf(this);
    for (qsizetype i = self + 1; i < siblings.size(); ++i) {
        if (!siblings[i]->isWidgetType())
            continue;
        const auto* w = static_cast<const QWidget*>(siblings[i]);
        if (!w->isWindow() && w->isVisible() && w->geometry().intersects(geometry()))
            return true;
    }
    return false;
}

// The raster's pixels are exactly what paintEvent would draw, so they are written straight into
// the window's backing store and flushed from there: this skips Qt's repaint request (a posted
// event: one more pass of the event loop with an eventfd write, poll and read, then a pass
// over every child of the window) and flushes only this region.
// Returns false, painting nothing, when the window cannot take that path (not shown, not
// exposed, or covered here by another control); repaint() then does it the usual way.
bool RasterView::paintIntoWindow(const QRegion& region) {
    if (!isVisible() || !updatesEnabled() || !parentWidget() || coveredBySibling())
        return false;
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    QBackingStore* store = top->backingStore();
    if (!handle || !handle->isExposed() || !store || !store->paintDevice())
        return false;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    const QRegion inWindow = region.translated(offset);
    if (!QRect(QPoint(0, 0), store->size()).contains(inWindow.boundingRect()))
        return false; // the window's first paint has not sized its backing store yet
    store->beginPaint(inWindow);
    QPaintDevice* device = store->paintDevice();
    const QImage& source = m_raster.image();
    auto* target = device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    if (target && target->devicePixelRatio() == 1.0 && sameOpaqueBytes(target->format()) &&
        source.format() == QImage::Format_RGB32) {
        // The usual case: 1:1 and the same bytes, so each row is one copy.
        for (const QRect& r : region) {
            const QRect to = r.translated(offset) & target->rect();
            const auto bytes = static_cast<std::size_t>(to.width()) * 4;
            for (int y = to.top(); y <= to.bottom(); ++y)
                std::memcpy(target->scanLine(y) + to.left() * 4,
                            source.constScanLine(y - offset.y()) + (to.left() - offset.x()) * 4,
                            bytes);
        }
    } else {
        QPainter painter(device);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& r : region)
            painter.drawImage(r.translated(offset), source, r);
    }
    store->endPaint();
    store->flush(inWindow, handle);
    return true;
}

void RasterView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& r : event->region())
        painter.drawImage(r, m_raster.image(), r);
}
