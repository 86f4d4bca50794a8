// The image control that shows a raster 1:1 and repaints only what changed in it.
#pragma once

#include "support/raster.h"

#include <QRegion>
#include <QWidget>

// Shows raster pixel (x, y) at widget pixel (x, y). At a device pixel ratio above 1 each raster
// pixel becomes a block of device pixels, unsmoothed.
// Repaint contract:
// - outside a batch each change the raster reports schedules a repaint of exactly that
//   rectangle; Qt merges the rectangles of one event-loop turn and paints them a moment later;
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
    // are scheduled as outside a batch (call it before anything that runs an event loop).
    void paintHeldNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed(const QRect& r);
    bool paintIntoWindow(const QRegion& region);
    bool coveredBySibling() const;

    Raster& m_raster;
    bool m_holding = false;
    QRegion m_held;
};
