// The main window: every control of the game, its state fields and all of its handlers.
#pragma once

#include "game/traillist.h"
#include "support/colors.h"
#include "support/raster.h"
#include "support/textlist.h"

#include <QPointer>
#include <QWidget>
#include <random>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QPlainTextEdit;
class Label;
class RasterView;
class SpinEdit;
class TickTimer;

// The game state lives in the window: the board raster says what lies in each cell, the
// trail list holds the snake's cells, the labels hold score, lives and the current record,
// and the record table holds the records file's lines. Every handler runs inside the
// error-report guard, so no failure leaves a handler.
class TForm1 : public QWidget {
    Q_OBJECT

    // ---- Application shell: construction, controls and start-up (src/app/shell.cpp) ----
public:
    // Builds the window and its controls, hands it to the desktop layer as the main window
    // (centred on the primary monitor when first shown, kept in the normal state, on Wayland a
    // caption of its own with minimise and close: desktop/desktop.h), then runs FormCreate
    // (which may ask the start-up question before the window is shown).
    TForm1();
    ~TForm1() override;

    void FormCreate();

    Raster board{500, 400};
    RasterView* Image1 = nullptr;
    Label* Label1 = nullptr;  // start / stop / pause
    Label* Label2 = nullptr;  // score
    Label* Label3 = nullptr;  // "Жизни:"
    Label* Label4 = nullptr;  // lives
    Label* Label5 = nullptr;  // "ходов"
    Label* Label6 = nullptr;  // "Собрано:"
    Label* Label7 = nullptr;  // record holder
    Label* Label8 = nullptr;  // "Рекорд:"
    Label* Label9 = nullptr;  // credit line
    Label* Label10 = nullptr; // record score
    Label* Label11 = nullptr; // records link
    Label* Label12 = nullptr; // contact address
    QCheckBox* CheckBox1 = nullptr;
    SpinEdit* SpinEdit1 = nullptr;
    QFrame* Bevel1 = nullptr;
    TrailList ListBox1;              // the trail list (never shown)
    TextList Memo1;                  // the record table (never shown)
    QPlainTextEdit* Memo2 = nullptr; // the records panel
    TickTimer* Timer1 = nullptr;

    int movecount = 0;
    int headx = 0;
    int heady = 0;
    int direction = 0;
    bool norecords = false;

private:
    void createcontrols();

    // ---- Game control and input (src/app/control.cpp) ----
public:
    void startplay();
    void endgame();
    void Label1Click();
    void Label1MouseDown(Qt::MouseButton button);
    void Label1MouseUp(Qt::MouseButton button);
    void CheckBox1Click();
    // Runs for every key press that reaches the window, before the focused control sees it;
    // key is a virtual-key code (support/keycodes.h). Consumes nothing.
    void FormKeyDown(int key);
    // Leaves no control focused: the window itself holds the focus, so every key reaches
    // FormKeyDown and no control acts on it. Qt hands the focus back to whatever held it in
    // the window (the window itself included) when the window is activated again.
    void focusform();

protected:
    // The key preview: sees each key press once, before the control that has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keypreview(QKeyEvent* event);

    // The key press the preview last acted on and the control that had it first; its later
    // deliveries to that control's parents are the same press (see eventFilter).
    const QEvent* previewedkey = nullptr;
    QPointer<QWidget> previewedtarget;

    // ---- Board raster and cells (src/game/board.cpp) ----
public:
    // Clears the board: silver field, gray 1-pixel grid on every 20th column and row, gray
    // right and bottom edges (column 499, row 399); the pen is gray from then on.
    void beginplay();
    void setbrush(TColor color);
    // Paints the cell whose top-left corner is (x, y): gray ring on its outer pixels
    // (x .. x+19, y .. y+19), the current brush inside. The brush stays set.
    void paintcell(int x, int y);
    // The colour at the cell's centre (x+10, y+10); clInvalid when that lies off the board.
    TColor probecell(int x, int y) const;
    // Finds a cell for new food or poison: draws a column 0..24 then a row 0..19 until the
    // cell probes silver and is none of the trail list's cells, and stores it in (x, y).
    // Returns false, drawing nothing, when no cell is so empty. A silver cell can still be in
    // the trail list: a tick with a teal target, or a kept tail after a teal mark, clears a
    // cell on the board that the list keeps; what was put there would be cleared when the
    // tail next leaves it. The head may still move into such a cell.
    bool randomemptycell(int& x, int& y);
    // New food or poison: finds a cell by randomemptycell, sets the brush to color and paints
    // it there (the brush stays set). Does nothing when no cell is empty.
    void paintrandomemptycell(TColor color);
    // Seeds the game's random generator (FormCreate seeds it from the clock).
    void seedrandom(quint32 seed);

private:
    int Random(int range);

    std::mt19937 randomgenerator;

    // ---- Food, score and speed (src/game/food.cpp) ----
public:
    // The head has just entered a food cell: keeps the tail (painted with the current brush),
    // scores, gives a life every tenth point, places new food, and without poison speeds up.
    void drawblue();

    // ---- Game tick (src/game/tick.cpp) ----
public:
    void Timer1Timer();

private:
    // Lives minus one; at zero lives stops the timer, shows the message, ends the game and
    // returns true (the tick must end at once).
    bool loselife(const QString& message);

    // ---- Records (src/records/records.cpp) ----
public:
    // Start-up: asks to create a missing records file; may switch records off for the run.
    void checkrecordsfile();
    void recordsoff();
    // Game start: shows the record of the chosen poison setting (rereads the file).
    void showcurrentrecord();
    // End of a game: opens the winner dialog when the score beats the current record.
    void newrecordcheck();
    // The winner dialog's confirmation: stores score and name as the current record and
    // saves the table; a failed save leaves labels and table changed and throws.
    void storenewrecord(const QString& typedName);
    int currentscoreline() const;
    // A line of the record table; a line the table lacks reads as empty text.
    QString recordline(int line) const;
    void showrec();
    void Label11Click();
    void Label11MouseDown(Qt::MouseButton button);
    void Label11MouseUp(Qt::MouseButton button);
};

// The program's two windows, created at start-up (app/startup.cpp).
class TForm2;
extern TForm1* Form1;
extern TForm2* Form2;
