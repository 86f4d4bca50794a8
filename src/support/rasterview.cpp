// Painting of the board raster, limited to the rectangles that changed.
#include "support/rasterview.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rows of the raster put on the screen at a time when a change is larger than that.
constexpr int kBandRows = 20;

// The raster's pixels are opaque 0xFFRRGGBB words (RGB32), the same bytes in these formats
// (X11's backing store is premultiplied ARGB, the offscreen one RGB).
bool sameOpaqueBytes(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The whole device pixel at v, if v (a length in device pixels) is one.
bool wholePixel(qreal v, int& pixel) {
    pixel = static_cast<int>(std::lround(v));
    return std::abs(v - pixel) < 1e-6;
}

// Which of length pixels each device pixel shows when Qt draws them, unsmoothed, at ratio: an
// index image (pixel i holds the value i) drawn the way paintEvent draws the raster and read
// back, so that the answer is Qt's own.
QList<int> nearestSources(int length, qreal ratio, Qt::Orientation along) {
    const bool across = along == Qt::Horizontal;
    QImage index(across ? length : 1, across ? 1 : length, QImage::Format_RGB32);
    for (int i = 0; i < length; ++i)
        index.setPixel(across ? i : 0, across ? 0 : i, 0xFF000000u | static_cast<uint>(i));
    QImage drawn(static_cast<int>(std::ceil(index.width() * ratio)),
                 static_cast<int>(std::ceil(index.height() * ratio)), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(0);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(index.rect(), index, index.rect());
    }
    QList<int> source(across ? drawn.width() : drawn.height());
    for (qsizetype d = 0; d < source.size(); ++d)
        source[d] =
            static_cast<int>(drawn.pixel(across ? int(d) : 0, across ? 0 : int(d)) & 0xFFFFFFu);
    return source;
}

// The window system's window that shows widget w of window top: top's, unless w or a control
// between them has one of its own (made when something asked it, or a sibling, for its id),
// which then covers that part of top's; at is set to where that window is in top.
QWindow* shownIn(const QWidget* w, const QWidget* top, QPoint& at) {
    while (w != top && !w->internalWinId())
        w = w->parentWidget();
    at = w == top ? QPoint() : w->mapTo(top, QPoint(0, 0));
    return w->windowHandle();
}

} // namespace

RasterView::RasterView(Raster& raster, QWidget* parent) : QWidget(parent), m_raster(raster) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(raster.width(), raster.height());
    m_raster.setChangeListener([this](const QRect& r) { changed(r); });
}

void RasterView::changed(const QRect& r) {
    m_held += r;
    if (m_holding || m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_posted = false;
            if (!m_holding)
                paintHeldNow();
        },
        Qt::QueuedConnection);
}

void RasterView::paintHeldNow() {
    m_holding = false;
    if (m_held.isEmpty())
        return;
    const QRegion region = m_held;
    m_held = QRegion();
    putOnScreen(region);
}

// A change larger than a band of rows (a new board) goes to the window system band by band:
// flushed whole, it would leave Qt's X11 path without shared memory holding a buffer of its size
// for the rest of the run (that path gathers a flushed rectangle's rows into a buffer it keeps),
// 3.2 MB for the board at a scale of 2.
void RasterView::putOnScreen(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& r : region)
        area += qint64(r.width()) * r.height();
    const QRect bounds = region.boundingRect();
    if (area <= qint64(kBandRows) * width()) {
        if (!paintIntoWindow(region))
            repaint(region);
        return;
    }
    for (int top = bounds.top(); top <= bounds.bottom(); top += kBandRows) {
        const QRegion band = region & QRect(bounds.left(), top, bounds.width(), kBandRows);
        if (!band.isEmpty() && !paintIntoWindow(band))
            repaint(band);
    }
}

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

// Writes raster rectangle r into target, whose device pixel ratio is not 1, at the device
// pixels Qt's drawing of the whole raster gives it (a device pixel that r covers in part
// included); origin is the view's place in the window. Leaves target alone and returns false
// when the view does not start on a whole device pixel (at a scale such as 1.1), where Qt draws
// a part of the raster otherwise than the whole; paintIntoWindow then draws r with QPainter.
bool RasterView::copyScaled(QImage& target, QPoint origin, const QRect& r) {
    const qreal ratio = target.devicePixelRatio();
    int ox = 0;
    int oy = 0;
    if (!wholePixel(origin.x() * ratio, ox) || !wholePixel(origin.y() * ratio, oy))
        return false;
    if (ratio != m_mappedRatio) {
        m_columnOf = nearestSources(m_raster.width(), ratio, Qt::Horizontal);
        m_rowOf = nearestSources(m_raster.height(), ratio, Qt::Vertical);
        m_mappedRatio = ratio;
    }
    // In view device pixels, clipped to the window's picture and to the mapped pixels.
    const int left = qMax(int(std::floor(r.left() * ratio + 1e-6)), -ox);
    const int top = qMax(int(std::floor(r.top() * ratio + 1e-6)), -oy);
    const int right = std::min({int(std::ceil((r.right() + 1) * ratio - 1e-6)), target.width() - ox,
                                int(m_columnOf.size())});
    const int bottom = std::min({int(std::ceil((r.bottom() + 1) * ratio - 1e-6)),
                                 target.height() - oy, int(m_rowOf.size())});
    if (left >= right || top >= bottom)
        return true;
    const QImage& source = m_raster.image();
    const int* columns = m_columnOf.constData() + left;
    const auto count = static_cast<std::size_t>(right - left);
    const QRgb* previous = nullptr;
    int previousRow = -1;
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(oy + y)) + ox + left;
        const int row = m_rowOf[y];
        if (row == previousRow) {
            std::memcpy(out, previous, count * sizeof(QRgb)); // the same raster row again
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(row));
            for (std::size_t i = 0; i < count; ++i)
                out[i] = in[columns[i]];
        }
        previous = out;
        previousRow = row;
    }
    return true;
}

// The raster's pixels are exactly what paintEvent would draw, so they are written straight into
// the window's backing store and flushed from there: this skips Qt's repaint request (a posted
// event: one more pass of the event loop with an eventfd write, poll and read, then a pass
// over every child of the window) and Qt's scaled drawing, and flushes only this region.
// Returns false, painting nothing, when the window cannot take that path (not shown, not
// exposed, or covered here by another control); repaint() then does it the usual way.
bool RasterView::paintIntoWindow(const QRegion& region) {
    if (!isVisible() || !updatesEnabled() || !parentWidget() || coveredBySibling())
        return false;
    QWidget* top = window();
    QPoint shownAt;
    QWindow* handle = shownIn(this, top, shownAt);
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
    const bool sameBytes =
        target && sameOpaqueBytes(target->format()) && source.format() == QImage::Format_RGB32;
    QList<QRect> drawn; // left to QPainter
    for (const QRect& r : region) {
        if (sameBytes && target->devicePixelRatio() == 1.0) {
            // The usual case: 1:1 and the same bytes, so each row is one copy.
            const QRect to = r.translated(offset) & target->rect();
            const auto bytes = static_cast<std::size_t>(to.width()) * 4;
            for (int y = to.top(); y <= to.bottom(); ++y)
                std::memcpy(target->scanLine(y) + to.left() * 4,
                            source.constScanLine(y - offset.y()) + (to.left() - offset.x()) * 4,
                            bytes);
        } else if (!sameBytes || !copyScaled(*target, offset, r)) {
            drawn << r;
        }
    }
    if (!drawn.isEmpty()) {
        QPainter painter(device);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& r : drawn)
            painter.drawImage(r.translated(offset), source, r);
    }
    store->endPaint();
    store->flush(inWindow.translated(-shownAt), handle, shownAt);
    return true;
}

void RasterView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& r : event->region())
        painter.drawImage(r, m_raster.image(), r);
}
