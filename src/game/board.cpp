// The board: drawing the empty grid, painting and probing cells, finding an empty cell.
#include "app/tform1.h"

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

// An empty cell for food or poison: silver, and not one of the trail's cells.
bool isempty(const TForm1& form, int x, int y) {
    return form.probecell(x, y) == clSilver && !form.ListBox1.holds(x, y);
}

bool anyempty(const TForm1& form) {
    for (int y = 0; y < kRows * kCell; y += kCell)
        for (int x = 0; x < kColumns * kCell; x += kCell)
            if (isempty(form, x, y))
                return true;
    return false;
}

} // namespace

bool TForm1::randomemptycell(int& x, int& y) {
    // A silver cell still in the trail list was cleared by a tick that kept the snake's
    // tail; whatever is put there is cleared when the tail next leaves it.
    for (int draws = 0;; ++draws) {
        if (draws == kDrawsBeforeCheck && !anyempty(*this))
            return false;
        const int column = Random(kColumns);
        const int row = Random(kRows);
        if (isempty(*this, kCell * column, kCell * row)) {
            x = kCell * column;
            y = kCell * row;
            return true;
        }
    }
}

void TForm1::paintrandomemptycell(TColor color) {
    int x = 0;
    int y = 0;
    if (randomemptycell(x, y)) {
        setbrush(color);
        paintcell(x, y);
    }
}
