// The faces the windows use, loaded once from Debian's font packages.
#pragma once

#include <QFont>

// Starts reading the system's font configuration (fontconfig's files and caches, some 10 ms)
// on a thread of its own, so that it overlaps the application's own start; the first face
// lookup below waits for it. Call it first thing in main, once.
void prefetchFonts();

// Registers the bundled faces with Qt on first use (later calls cost nothing).
// defaultFont: MS Sans Serif, 11 pixels (Wine's ms_sans_serif.ttf), the windows' default;
//   on a screen scaled above 1, Wine's Tahoma (the bitmap face does not scale).
// boldFont: the bold of the default face, 11 pixels (Wine's Tahoma Bold, since the MS Sans
//   Serif file has no bold and Qt does not embolden it).
// startLabelFont: the 16-pixel bold face of the start label (Liberation Sans Bold).
// linkFont: the 11-pixel underlined Garamond of the records link (EB Garamond).
// Where a face is missing the nearest installed sans or serif face stands in.
QFont defaultFont();
QFont boldFont();
QFont startLabelFont();
QFont linkFont();
