// The image control that shows a raster 1:1 and repaints only what changed in it.
#pragma once

#include "support/raster.h"

#include <QWidget>

// Shows raster pixel (x, y) at widget pixel (x, y). Each change the raster reports schedules
// a repaint of exactly that rectangle; Qt merges the rectangles of one event-loop turn. At a
// device pixel ratio above 1 each raster pixel becomes a block of device pixels, unsmoothed.
class RasterView : public QWidget {
    Q_OBJECT

public:
    RasterView(Raster& raster, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Raster& m_raster;
};
