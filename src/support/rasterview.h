// The image control that shows a raster 1:1 and repaints only what changed in it.
#pragma once

#include "support/raster.h"

#include <QList>
#include <QRegion>
#include <QWidget>

class QImage;

// Shows raster pixel (x, y) at widget pixel (x, y). At a device pixel ratio above 1 each raster
// pixel becomes a block of device pixels, unsmoothed: the blocks Qt's nearest-neighbour drawing
// of the whole raster gives, whichever part of it is repainted.
// Repaint contract:
// - outside a batch the changes the raster reports in one pass of the event loop are put on
//   the screen together at the next pass;
// - inside a batch (a Batch alive) the changes are held, and paintHeldNow() or the batch's end
//   puts all of them on the screen before it returns: one paint and one flush to the window
//   system, with no repaint request left for later. The batch holds nothing after that.
class RasterView : public QWidget {
    Q_OBJECT

public:
    RasterView(Raster& raster, QWidget* parent);

    class Batch {
    public:
        explicit Batch(RasterView& view) : m_view(view) { m_view.m_holding = true; }
        ~Batch() { m_view.paintHeldNow(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        RasterView& m_view;
    };

    // Ends the batch early: what it held is on the screen when this returns, and later changes
    // are put there at the next pass of the event loop (call it before anything that runs an
    // event loop).
    void paintHeldNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed(const QRect& r);
    void putOnScreen(const QRegion& region);
    bool paintIntoWindow(const QRegion& region);
    bool coveredBySibling() const;
    bool copyScaled(QImage& target, QPoint origin, const QRect& r);

    Raster& m_raster;
    bool m_holding = false;
    bool m_posted = false; // a paint of the held changes is queued
    QRegion m_held;
    // At a device pixel ratio other than 1: the raster column and row each device column and
    // row of the view shows, as Qt's nearest-neighbour drawing of the whole raster has them.
    qreal m_mappedRatio = 0;
    QList<int> m_columnOf;
    QList<int> m_rowOf;
};
