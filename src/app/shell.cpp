// The main window's construction: its controls laid out to the pixel, and its creation step.
#include "app/tform1.h"

#include "desktop/desktop.h"
#include "records/recordtable.h"
#include "support/accessibility.h"
#include "support/errorreport.h"
#include "support/fonts.h"
#include "support/label.h"
#include "support/rasterview.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QPlainTextEdit>

// Builds the window in a fixed order: the controls and their handlers first, then the hand-over to
// the desktop layer, then FormCreate, which seeds the generator, checks the records file and draws
// the empty board. FormCreate comes last because the game's methods use the control pointers
// without testing them. User actions and timer ticks then enter through guarded callbacks, and key
// presses through the application-wide event filter.
TForm1::TForm1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint) {
    setAccessibleMainWindow(staticMetaObject); // a frame to a screen reader
    setWindowTitle(QStringLiteral("Velmora v1.0"));
    setFont(defaultFont());
    // The controls sit at absolute pixel positions with no layout, so the window must not be
    // resized.
    setFixedSize(507, 469);
    setAutoFillBackground(true);
    createcontrols();
    // Before FormCreate: the start-up question it may ask comes before the main window.
    desktop::manage(this, desktop::WindowKind::Main);
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // The filter hangs on the application, which outlives this window; removing it first keeps
    // eventFilter from running while the members are destroyed.
    qApp->removeEventFilter(this);
}

void TForm1::createcontrols() {
    Image1 = new RasterView(board, this);
    Image1->move(4, 36);

    Label1 = new Label(this, QStringLiteral("Старт"), QRect(8, 0, 57, 20), Qt::AlignHCenter);
    Label1->setFont(startLabelFont());
    Label1->setFontColor(clGreen);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->OnClick = [this] { guarded([this] { Label1Click(); }); };
    Label1->OnMouseDown = [this](Qt::MouseButton b) { guarded([&] { Label1MouseDown(b); }); };
    Label1->OnMouseUp = [this](Qt::MouseButton b) { guarded([&] { Label1MouseUp(b); }); };

    Label11 = new Label(this, QStringLiteral("рекорды"), QRect(8, 22, 57, 12), Qt::AlignHCenter);
    Label11->setFont(linkFont());
    Label11->setFontColor(clMaroon);
    Label11->setCursor(Qt::PointingHandCursor);
    Label11->OnClick = [this] { guarded([this] { Label11Click(); }); };
    Label11->OnMouseDown = [this](Qt::MouseButton b) { guarded([&] { Label11MouseDown(b); }); };
    Label11->OnMouseUp = [this](Qt::MouseButton b) { guarded([&] { Label11MouseUp(b); }); };

    const QFont bold = boldFont();
    Label3 = new Label(this, QStringLiteral("Жизни:"), QPoint(88, 0));
    Label4 = new Label(this, QStringLiteral("0"), QRect(144, 0, 33, 13), Qt::AlignLeft);
    Label4->setFont(bold);
    Label4->setFontColor(clRed);
    Label6 = new Label(this, QStringLiteral("Собрано:"), QPoint(88, 16));
    Label2 = new Label(this, QStringLiteral("0"), QRect(144, 16, 33, 13), Qt::AlignLeft);
    Label2->setFont(bold);
    Label2->setFontColor(clBlue);
    Label8 = new Label(this, QStringLiteral("Рекорд:"), QPoint(184, 0));
    Label10 = new Label(this, QStringLiteral("0"), QRect(232, 0, 33, 13), Qt::AlignRight);
    Label10->setFont(bold);
    Label10->setFontColor(clBlack);
    Label7 = new Label(this, QStringLiteral("неизвестен"), QRect(184, 16, 81, 13), Qt::AlignRight);
    Label7->setFont(bold);

    CheckBox1 = new QCheckBox(QStringLiteral("\"отрава\" через каждые"), this);
    CheckBox1->setGeometry(272, 8, 145, 17);
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { guarded([this] { CheckBox1Click(); }); });

    SpinEdit1 = new SpinEdit(this, 1, 10, 5);
    SpinEdit1->setGeometry(424, 7, 41, 22);

    Label5 = new Label(this, QStringLiteral("ходов"), QPoint(472, 8));

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(112, 440, 297, 26);
    Label9 = new Label(this, QStringLiteral("Разработчик программы:"), QPoint(120, 448));
    Label12 = new Label(this, QStringLiteral("velmora.dev@example.org"), QPoint(264, 448));
    Label12->setFontColor(clNavy);

    Memo1.Strings = defaultrecordtable();

    Memo2 = new QPlainTextEdit(this);
    Memo2->setGeometry(144, 152, 209, 193);
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    // No scroll bars: a bar would cover the last row and the right edge. A line wider than the
    // box is cut at its edge, and the 14 lines of a filled panel fit its height.
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setTabChangesFocus(true);
    // Read-only, with a keyboard caret that a screen reader reads the rows by (Up, Down); the
    // caret is not drawn, and the panel looks as without it.
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo2->setCursorWidth(0);
    Memo2->setFocusPolicy(Qt::StrongFocus);
    {
        QPalette pal = Memo2->palette();
        pal.setColor(QPalette::Base, toQColor(clSilver));
        Memo2->setPalette(pal);
    }
    Memo2->setPlainText(QString(12, QLatin1Char('\n')));
    Memo2->hide();
    Memo2->raise();

    Timer1 = new TickTimer(600, this);
    Timer1->OnTimer = [this] { guarded([this] { Timer1Timer(); }); };

    // What a screen reader says of each control. The start label and the records link are a
    // button and a link that tell their keys; neither takes the focus. The game's keys are told
    // by the check box, the control that has the focus as the window is activated: its
    // description, which Orca 43 and 48 alike say with the focused control. The window itself
    // has none, since not every screen reader says a window's description as it is activated,
    // and one that does would say the keys twice. The value labels are named by their text,
    // each labelled by its caption (the caption's buddy), and each new value is told with what
    // it is ("Жизни: 1"); the holder has no caption and says what it is in its description.
    CheckBox1->setAccessibleDescription(
        QStringLiteral("Enter — начать игру, стрелки — направление, Pause — пауза, "
                       "Esc — остановить игру, H — лучшие результаты"));
    Image1->setAccessibleName(QStringLiteral("Игровое поле"));
    setAccessibleClickable(Label1, QAccessible::Button);
    Label1->setAccessibleDescription(
        QStringLiteral("Enter — начать игру, Esc — остановить, Pause — пауза"));
    setAccessibleClickable(Label11, QAccessible::Link);
    Label11->setAccessibleDescription(QStringLiteral("H — показать или скрыть лучшие результаты"));
    Label3->setBuddy(Label4);
    Label6->setBuddy(Label2);
    Label8->setBuddy(Label10);
    Label4->setAccessibleValueName(QStringLiteral("Жизни"));
    Label2->setAccessibleValueName(QStringLiteral("Собрано"));
    Label10->setAccessibleValueName(QStringLiteral("Рекорд"));
    Label7->setAccessibleValueName(QStringLiteral("Владелец рекорда"));
    Label7->setAccessibleDescription(QStringLiteral("Владелец рекорда"));
    SpinEdit1->setAccessibleName(QStringLiteral("Отрава через каждые N ходов"));
    Memo2->setAccessibleName(QStringLiteral("Лучшие результаты"));
    Bevel1->setAccessibleName(QStringLiteral("Сведения о разработчике"));

    setTabOrder(CheckBox1, SpinEdit1);
    setTabOrder(SpinEdit1, Memo2);
    CheckBox1->setFocus();

    qApp->installEventFilter(this);
}

void TForm1::FormCreate() {
    // The cast keeps the low 32 bits of the milliseconds, which repeat only after about 49.7 days.
    seedrandom(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // Must precede checkrecordsfile, which may switch records off; clearing the flag afterwards
    // would undo that.
    norecords = false;
    checkrecordsfile();
    // Draws the empty grid for the first showing; Label1Click and FormKeyDown clear the board
    // again before each startplay.
    beginplay();
}
