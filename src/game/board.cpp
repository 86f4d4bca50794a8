// The board: drawing the empty grid, painting and probing cells, finding an empty cell.
#include "app/tform1.h"

#include <bitset>

namespace {
constexpr int kCell = 20;
constexpr int kColumns = 25;
constexpr int kRows = 20;
// Random draws before the search first checks that an empty cell exists at all.
constexpr int kDrawsBeforeCheck = 64;
} // namespace

void TForm1::beginplay() {
    board.setBrushColor(clSilver);
    board.setPenColor(clGray);
    board.rectangle(0, 0, 500, 400);
    for (int i = 0; i <= kColumns; ++i) {
        board.moveTo(kCell * i, 0);
        board.lineTo(kCell * i, 400);
    }
    for (int i = 0; i <= kRows; ++i) {
        board.moveTo(0, kCell * i);
        board.lineTo(500, kCell * i);
    }
}

void TForm1::setbrush(TColor color) {
    board.setBrushColor(color);
}

void TForm1::paintcell(int x, int y) {
    board.rectangle(x, y, x + kCell, y + kCell);
}

TColor TForm1::probecell(int x, int y) const {
    return board.pixel(x + 10, y + 10);
}

void TForm1::seedrandom(quint32 seed) {
    randomgenerator.seed(seed);
}

int TForm1::Random(int range) {
    return std::uniform_int_distribution<int>(0, range - 1)(randomgenerator);
}

namespace {

// The board's cells that a trail list holds, by row * 25 + column.
using CellSet = std::bitset<kColumns * kRows>;

CellSet trailcells(const TrailList& trail) {
    CellSet cells;
    for (int n = 0; n < trail.cellcount(); ++n) {
        const int column = trail.cellx(n) / kCell;
        const int row = trail.celly(n) / kCell;
        if (column >= 0 && column < kColumns && row >= 0 && row < kRows)
            cells.set(static_cast<std::size_t>(row * kColumns + column));
    }
    return cells;
}

// An empty cell for food or poison: silver, and not one of the trail's cells.
bool isempty(const TForm1& form, int column, int row, const CellSet& trail) {
    return form.probecell(kCell * column, kCell * row) == clSilver &&
           !trail.test(static_cast<std::size_t>(row * kColumns + column));
}

bool anyempty(const TForm1& form, const CellSet& trail) {
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (isempty(form, column, row, trail))
                return true;
    return false;
}

} // namespace

bool TForm1::randomemptycell(int& x, int& y) {
    // A silver cell still in the trail list was cleared by a tick that kept the snake's
    // tail; whatever is put there is cleared when the tail next leaves it.
    const CellSet trail = trailcells(ListBox1);
    for (int draws = 0;; ++draws) {
        if (draws == kDrawsBeforeCheck && !anyempty(*this, trail))
            return false;
        const int column = Random(kColumns);
        const int row = Random(kRows);
        if (isempty(*this, column, row, trail)) {
            x = kCell * column;
            y = kCell * row;
            return true;
        }
    }
}
