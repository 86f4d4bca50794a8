// One game tick: the snake moves or is held by a wall, and the cell it enters decides the rest.
#include "app/tform1.h"

#include "support/intparse.h"
#include "support/label.h"
#include "support/messagebox.h"
#include "support/rasterview.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"

#include <QCheckBox>

// Moves the snake one step, with the board's pixel colours as game state. A tick recolours the old
// head, clears the tail cell, then probes the cell ahead to pick the outcome; outcomes that keep
// the tail paint it back. When a lost life brings the count to 0, the game has already ended, so
// the tick returns at once.
bool TForm1::loselife(const QString& message) {
    Label4->setText(IntToStr(StrToInt(Label4->text()) - 1));
    if (Label4->text() != QLatin1String("0"))
        return false;
    Timer1->setEnabled(false);
    Image1->paintHeldNow(); // the box shows over the tick's last picture
    ShowMessage(message);
    endgame();
    return true;
}

void TForm1::Timer1Timer() {
    // The tick's cells reach the screen together, inside the tick, before the next one.
    const RasterView::Batch batch(*Image1);
    int tx = headx;
    int ty = heady;
    bool wall = false;
    switch (direction) {
    case 6:
        tx = headx + 20;
        // Column 480 is the last on a board 500 wide, so a step right from there is held.
        wall = headx >= 480;
        break;
    case 4:
        tx = headx - 20;
        wall = headx <= 0;
        break;
    case 8:
        ty = heady - 20;
        wall = heady <= 0;
        break;
    case 2:
        ty = heady + 20;
        wall = heady >= 380;
        break;
    default:
        break;
    }

    // True from two cells up (count 5); a lone head is also the tail and is just cleared below.
    if (ListBox1.count() > 3) {
        const int nx = ListBox1.newestx();
        const int ny = ListBox1.newesty();
        setbrush(probecell(nx, ny) == clYellow ? clTeal : clGreen);
        paintcell(nx, ny);
    }

    const int ox = ListBox1.oldestx();
    const int oy = ListBox1.oldesty();
    // Teal marks a cell the snake crossed, so it turns green for the part still there. Clearing
    // before the probe lets the head enter the cell the tail leaves.
    setbrush(probecell(ox, oy) == clTeal ? clGreen : clSilver);
    paintcell(ox, oy);

    if (wall) {
        if (loselife(QStringLiteral("Сотрясение мозга вследствие столкновения со стеной")))
            return;
        setbrush(clGreen);
        paintcell(ox, oy);
        // Lime goes last because a one-cell snake has its tail and head on the same square.
        setbrush(clLime);
        paintcell(headx, heady);
    } else {
        if (probecell(tx, ty) == clGreen) {
            if (loselife(QStringLiteral("Вы съели себя")))
                return;
            setbrush(clYellow);
            paintcell(tx, ty);
            setbrush(clGreen);
            paintcell(ox, oy);
        } else if (probecell(tx, ty) == clRed) {
            if (loselife(QStringLiteral("Отравление из-за недоброкачественных продуктов")))
                return;
            setbrush(clLime);
            paintcell(tx, ty);
            setbrush(clGreen);
            paintcell(ox, oy);
        } else if (probecell(tx, ty) == clBlue) {
            setbrush(clLime);
            paintcell(tx, ty);
            // drawblue() repaints the tail with the current brush, so green must be set first.
            setbrush(clGreen);
            drawblue();
        } else if (probecell(tx, ty) == clSilver) {
            ListBox1.dropoldest();
            setbrush(clLime);
            paintcell(tx, ty);
        }
        ListBox1.append(tx, ty);
        headx = tx;
        heady = ty;
    }

    // Ticks held by a wall count too.
    ++movecount;
    if (CheckBox1->isChecked() && SpinEdit1->Value() == movecount) {
        paintrandomemptycell(clRed);
        movecount = 0;
    }
}
