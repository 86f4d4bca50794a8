// The toolkit pieces the windows stand on: error box, key codes, spin box, timer, boxes, labels.
#include "common/modalanswerer.h"
#include "common/qtry.h"
#include "support/errorreport.h"
#include "support/fonts.h"
#include "support/keycodes.h"
#include "support/label.h"
#include "support/messagebox.h"
#include "support/spinedit.h"
#include "support/ticktimer.h"
#include "support/toolkiterror.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <climits>
#include <stdexcept>

namespace {

// How far a shown window's frame is from the centre of the screen's available area.
QPoint offcentre(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return window->frameGeometry().center() - screen->availableGeometry().center();
}

// The darkest colour of a picture of text: its ink.
QColor shownTextInk(const QImage& picture) {
    QColor darkest = Qt::white;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    }
    return darkest;
}

bool nearlycentred(const QPoint& offset) {
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

// Notes the reason of each focus loss of the widget it watches.
class FocusOutReasons : public QObject {
public:
    QList<Qt::FocusReason> reasons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            reasons << static_cast<QFocusEvent*>(event)->reason();
        return QObject::eventFilter(watched, event);
    }
};

// A shown, active window holding a spin box and a line edit to take the focus from it.
struct SpinWindow {
    QWidget window;
    SpinEdit* spin;
    QLineEdit* other;
    FocusOutReasons focusOuts;

    SpinWindow() : spin(new SpinEdit(&window, 1, 10, 5)), other(new QLineEdit(&window)) {
        spin->installEventFilter(&focusOuts);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("spin box window did not become active");
        spin->setFocus();
    }

    // Replaces the spin box's text by typing: select all, then the keys (or Backspace).
    void type(const QString& text) {
        spin->selectAll();
        if (text.isEmpty())
            QTest::keyClick(spin, Qt::Key_Backspace);
        else
            QTest::keyClicks(spin, text);
    }
    QString text() const { return spin->findChild<QLineEdit*>()->text(); }
};

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void errorReportText_data();
    void errorReportText();
    void shortenedErrorText_data();
    void shortenedErrorText();
    void guardedShowsTheErrorBox_data();
    void guardedShowsTheErrorBox();
    void errorReportFitsTheScreen_data();
    void errorReportFitsTheScreen();
    void errorReportShowsItsOwnCharacters_data();
    void errorReportShowsItsOwnCharacters();
    void virtualKeyCodes_data();
    void virtualKeyCodes();
    void spinStepsWithinLimits_data();
    void spinStepsWithinLimits();
    void spinTypedTextKeptOrBroughtWithinLimits_data();
    void spinTypedTextKeptOrBroughtWithinLimits();
    void timerSameIntervalKeepsCountdown();
    void timerNewIntervalRestartsCountdown();
    void timerEnableStartsAndDisableStops();
    void timerDisabledArmsNothing();
    void timerTicksDoNotOverlap();
    void plainMessageBox_data();
    void plainMessageBox();
    void markupShownAsText_data();
    void markupShownAsText();
    void confirmationBox_data();
    void confirmationBox();
    void labelMouseEvents_data();
    void labelMouseEvents();
};

void WidgetsTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setFont(defaultFont()); // as the game sets it: the boxes show it
}

void WidgetsTest::errorReportText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter gets a full stop") << "Stream write error"
                                             << "Stream write error.";
    QTest::newRow("file name gets a full stop") << "Cannot open file players.dat"
                                                << "Cannot open file players.dat.";
    QTest::newRow("closing quote gets a full stop") << "'x' is not a valid integer value"
                                                    << "'x' is not a valid integer value.";
    QTest::newRow("digit sorts after the stop") << "code 7"
                                                << "code 7.";
    QTest::newRow("slash sorts after the stop") << "a/"
                                                << "a/.";
    QTest::newRow("Cyrillic letter") << "Ошибка"
                                     << "Ошибка.";
    QTest::newRow("full stop stays") << "x."
                                     << "x.";
    QTest::newRow("minus sorts before the stop") << "x-"
                                                 << "x-";
    QTest::newRow("comma sorts before the stop") << "x,"
                                                 << "x,";
    QTest::newRow("apostrophe sorts before the stop") << "'x'"
                                                      << "'x'";
    QTest::newRow("space sorts before the stop") << "x "
                                                 << "x ";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void WidgetsTest::errorReportText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(::errorReportText(message), shown);
}

void WidgetsTest::shortenedErrorText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shortened");
    const QString rule = QStringLiteral("' is not a valid integer value"); // 30 characters
    const QString ellipsis(QChar(0x2026));

    QTest::newRow("short text kept")
        << "'12a' is not a valid integer value" << 100 << "'12a' is not a valid integer value";
    QTest::newRow("text of exactly the limit kept")
        << "'" + QString(9, u'x') + rule << 40 << "'" + QString(9, u'x') + rule;
    QTest::newRow("rejected text cut, the rule whole")
        << "'" + QString(10, u'x') + rule << 40 << "'" + QString(9, u'x') + ellipsis + rule;
    QTest::newRow("a megabyte of rejected text") << "'" + QString(1000000, u'7') + rule << 1000
                                                 << "'" + QString(969, u'7') + ellipsis + rule;
    QTest::newRow("limit shorter than the rule: the rule still whole")
        << "'" + QString(50, u'x') + rule << 10 << "'" + ellipsis + rule;
    QTest::newRow("file name cut") << "Cannot open file " + QString(100, u'a') << 27
                                   << "Cannot open file " + QString(10, u'a') + ellipsis;
    QTest::newRow("create: file name cut") << "Cannot create file " + QString(100, u'b') << 29
                                           << "Cannot create file " + QString(10, u'b') + ellipsis;
    QTest::newRow("any other text keeps its start")
        << "Unknown " + QString(100, u'z') << 20 << "Unknown " + QString(12, u'z') + ellipsis;
    QTest::newRow("a quote without the rule is any other text")
        << "'" + QString(100, u'q') << 20 << "'" + QString(19, u'q') + ellipsis;
}

void WidgetsTest::shortenedErrorText() {
    QFETCH(QString, message);
    QFETCH(int, limit);
    QFETCH(QString, shortened);
    QCOMPARE(::shortenedErrorText(message, limit), shortened);
}

void WidgetsTest::guardedShowsTheErrorBox_data() {
    QTest::addColumn<int>("failure"); // 0: none, 1: ToolkitError, 2: std::exception
    QTest::addColumn<QString>("text");

    QTest::newRow("handler succeeds") << 0 << "";
    QTest::newRow("toolkit error") << 1 << "Cannot open file players.dat.";
    QTest::newRow("standard exception") << 2 << "Stream write error.";
    // The box holds no more than a screen can show: the start, an ellipsis, the rule, the stop.
    QTest::newRow("a megabyte rejected") << 3 << "'99999…' is not a valid integer value.";
}

void WidgetsTest::guardedShowsTheErrorBox() {
    QFETCH(int, failure);
    QFETCH(QString, text);
    ModalAnswerer answerer;
    answerer.click(QStringLiteral("OK"));
    bool reachedEnd = false;

    const bool ok = guarded([&] {
        if (failure == 1)
            throw ToolkitError(QStringLiteral("Cannot open file players.dat"));
        if (failure == 2)
            throw std::runtime_error("Stream write error");
        if (failure == 3)
            throw ToolkitError(QStringLiteral("'%1' is not a valid integer value")
                                   .arg(QString(1000000, QLatin1Char('9'))));
        reachedEnd = true;
    });

    QCOMPARE(ok, failure == 0);
    QCOMPARE(reachedEnd, failure == 0);
    if (failure == 0) {
        QCOMPARE(answerer.seen().size(), 0);
        return;
    }
    QCOMPARE(answerer.seen().size(), 1);
    const SeenBox& box = answerer.seen().front();
    QCOMPARE(box.title, QStringLiteral("Velmora"));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    if (failure == 3) {
        const qsizetype limit = errorReportLimit(QStringLiteral("'%1' is not a valid integer value")
                                                     .arg(QString(1000000, QLatin1Char('9'))));
        QVERIFY2(limit >= 333 && limit < 1000000, qPrintable(QString::number(limit)));
        const QString& shown = box.text;
        QCOMPARE(shown.size(), limit + 2); // with the ellipsis and the full stop
        QCOMPARE(shown.count(QLatin1Char('9')), limit - 31);
        QVERIFY(shown.endsWith(text.mid(5)));
    } else {
        QCOMPARE(box.text, text);
    }
    QCOMPARE(answerer.pending(), 0);
}

void WidgetsTest::errorReportFitsTheScreen_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("whole"); // else cut: its start, an ellipsis, the rule, the stop
    const QString rule = QStringLiteral("' is not a valid integer value");
    const QString words = QStringLiteral("9 ").repeated(500000);

    QTest::newRow("a short text") << "'12a" + rule << true;
    QTest::newRow("300 sevens and an x: 333 characters")
        << "'" + QString(300, u'7') + "x" + rule << true;
    QTest::newRow("1500 sevens and an x") << "'" + QString(1500, u'7') + "x" + rule << true;
    QTest::newRow("a megabyte of digits") << "'" + QString(1000000, u'9') + rule << false;
    QTest::newRow("a megabyte of words") << "'" + words + rule << false;
    QTest::newRow("a file name of a megabyte")
        << "Cannot open file " + QString(1000000, u'a') << false;
}

// Read back from the box as shown: its frame and its OK button on the screen, the label that
// shows its text, and what that label paints.
void WidgetsTest::errorReportFitsTheScreen() {
    QFETCH(QString, message);
    QFETCH(bool, whole);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect box;
    QRect ok;
    QFont font;
    QRect textarea; // where the label lays its text out
    QImage painted;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* shown) {
        box = shown->frameGeometry();
        for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("OK"))
                ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        if (QLabel* label = shownTextLabel(shown)) {
            font = label->font();
            textarea = label->contentsRect();
            painted = label->grab().toImage();
        }
        ModalAnswerer::pressButton(shown, QStringLiteral("OK"));
    });

    QVERIFY(!guarded([&] { throw ToolkitError(message); }));

    QCOMPARE(answerer.seen().size(), 1);
    const QString shown = answerer.seen().front().text;
    const QString geometry =
        QStringLiteral("%1 characters in a box of %2 x %3 at %4, %5 on %6 x %7")
            .arg(shown.size())
            .arg(box.width())
            .arg(box.height())
            .arg(box.x())
            .arg(box.y())
            .arg(screen.width())
            .arg(screen.height());
    QVERIFY2(!painted.isNull(), "the box shows no label with its text");
    // The whole box and its OK button are on the screen.
    QVERIFY2(screen.contains(box), qPrintable(geometry));
    QVERIFY2(!ok.isEmpty() && screen.contains(ok), qPrintable(geometry));
    // Every line of the text, wrapped at the label's width between words or, in a word wider
    // than a line, anywhere, finds room in the label: a word longer than a line is broken at
    // its edge, not cut off there.
    const QFontMetrics metrics(font);
    const QRect lines = metrics.boundingRect(QRect(0, 0, textarea.width(), 1000000),
                                             Qt::TextWordWrap | Qt::TextWrapAnywhere, shown);
    QVERIFY2(lines.height() <= textarea.height(),
             qPrintable(geometry + QStringLiteral(", %1 px of lines in a label of %2 x %3")
                                       .arg(lines.height())
                                       .arg(textarea.width())
                                       .arg(textarea.height())));
    // And the label paints them: its ink reaches down to its last line.
    const QColor ink = shownTextInk(painted);
    int lowest = -1;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixelColor(x, y).lightness() < ink.lightness() + 64)
                lowest = y;
        }
    }
    const int lastline = textarea.top() + (textarea.height() + lines.height()) / 2;
    QVERIFY2(lowest >= lastline - 2 * metrics.lineSpacing(),
             qPrintable(geometry +
                        QStringLiteral(", ink down to row %1 of %2").arg(lowest).arg(lastline)));
    if (whole) {
        QCOMPARE(shown, message + QLatin1Char('.'));
        return;
    }
    const QChar ellipsis(0x2026);
    const qsizetype cut = shown.indexOf(ellipsis);
    QVERIFY2(cut > 0, qPrintable(shown.left(40)));
    QVERIFY(message.startsWith(shown.left(cut)));
    const QString after = shown.mid(cut + 1);
    QVERIFY(message.endsWith(after.chopped(1)) || after == QStringLiteral("."));
    QVERIFY(shown.endsWith(QLatin1Char('.')));
    // Cut only because no more fits: the box is within two lines of the screen's height (one
    // character more could take a line more).
    QVERIFY2(screen.height() - box.height() < 2 * metrics.lineSpacing(),
             qPrintable(geometry + QStringLiteral(", lines of %1 px").arg(metrics.lineSpacing())));
}

void WidgetsTest::errorReportShowsItsOwnCharacters_data() {
    QTest::addColumn<QString>("message");
    const QString rule = QStringLiteral("' is not a valid integer value");
    QTest::newRow("a 333-character word") << "'" + QString(300, u'7') + "x" + rule;
    QTest::newRow("words") << "Cannot open file players.dat";
    QTest::newRow("a line break") << "first line\nsecond line";
    // Accented letters written as a letter and a combining mark: a word of 400 characters and
    // 200 letters, broken between letters, never between a letter and its mark.
    QTest::newRow("a word of combining marks")
        << "'" + QStringLiteral("e\u0301").repeated(200) + rule;
    QTest::newRow("a megabyte, cut") << "'" + QString(1000000, u'9') + rule;
}

// The box's text, as its label holds it, as a screen reader reads it and as the box gives it
// (QMessageBox::text(), which its copy reads), is the report itself: no character added, none
// taken away.
void WidgetsTest::errorReportShowsItsOwnCharacters() {
    QFETCH(QString, message);
    const QString report =
        ::errorReportText(::shortenedErrorText(message, errorReportLimit(message)));
    QString accessible;
    QStringList everyText; // every accessible name and value in the box
    QString boxtext;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* box) {
        if (QLabel* label = shownTextLabel(box))
            accessible = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(box)};
        while (!pending.isEmpty()) {
            QAccessibleInterface* a = pending.takeLast();
            everyText << a->text(QAccessible::Name) << a->text(QAccessible::Value);
            for (int i = 0; i < a->childCount(); ++i)
                pending << a->child(i);
        }
        boxtext = qobject_cast<QMessageBox*>(box)->text();
        ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });

    QVERIFY(!guarded([&] { throw ToolkitError(message); }));

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().front().text, report);
    QCOMPARE(accessible, report);
    for (const QString& text : everyText)
        QVERIFY2(!text.contains(QChar(0x200B)), qPrintable(text.left(60)));
    QCOMPARE(boxtext, report);
}

void WidgetsTest::virtualKeyCodes_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");

    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 13;
    QTest::newRow("Pause") << int(Qt::Key_Pause) << int(Qt::NoModifier) << 19;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 27;
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << 37;
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 38;
    QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << 39;
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 40;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 40;
    QTest::newRow("H") << int(Qt::Key_H) << int(Qt::NoModifier) << 72;
    QTest::newRow("Shift+H") << int(Qt::Key_H) << int(Qt::ShiftModifier) << 72;
    QTest::newRow("Cyrillic ER") << 0x0420 << int(Qt::NoModifier) << 72;
    QTest::newRow("Cyrillic HA") << 0x0425 << int(Qt::NoModifier) << 0;
    QTest::newRow("G") << int(Qt::Key_G) << int(Qt::NoModifier) << 0;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 0;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 0;
    QTest::newRow("keypad 8") << int(Qt::Key_8) << int(Qt::KeypadModifier) << 0;
    QTest::newRow("Home") << int(Qt::Key_Home) << int(Qt::NoModifier) << 0;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0;
}

void WidgetsTest::virtualKeyCodes() {
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(virtualKeyCode(event), code);
}

void WidgetsTest::spinStepsWithinLimits_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("qtKey"); // 0: stepBy(steps) instead of a key
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("after");

    QTest::newRow("Up from 5") << 5 << int(Qt::Key_Up) << 0 << 6;
    QTest::newRow("Up from 9") << 9 << int(Qt::Key_Up) << 0 << 10;
    QTest::newRow("Up at 10") << 10 << int(Qt::Key_Up) << 0 << 10;
    QTest::newRow("Down from 2") << 2 << int(Qt::Key_Down) << 0 << 1;
    QTest::newRow("Down at 1") << 1 << int(Qt::Key_Down) << 0 << 1;
    QTest::newRow("Page Up leaves 5") << 5 << int(Qt::Key_PageUp) << 0 << 5;
    QTest::newRow("Page Down leaves 5") << 5 << int(Qt::Key_PageDown) << 0 << 5;
    QTest::newRow("Page Up leaves 1") << 1 << int(Qt::Key_PageUp) << 0 << 1;
    QTest::newRow("stepBy +3 from 4") << 4 << 0 << 3 << 7;
    QTest::newRow("stepBy +20 from 4") << 4 << 0 << 20 << 10;
    QTest::newRow("stepBy -20 from 4") << 4 << 0 << -20 << 1;
    QTest::newRow("stepBy -1 from 1") << 1 << 0 << -1 << 1;
}

void WidgetsTest::spinStepsWithinLimits() {
    QFETCH(int, before);
    QFETCH(int, qtKey);
    QFETCH(int, steps);
    QFETCH(int, after);
    SpinWindow w;
    w.spin->setValue(before);
    QCOMPARE(w.spin->Value(), before);

    if (qtKey != 0)
        QTest::keyClick(w.spin, Qt::Key(qtKey));
    else
        w.spin->stepBy(steps);

    QCOMPARE(w.spin->Value(), after);
    QCOMPARE(w.text(), QString::number(after));
}

// How the typed text is left: each way the focus can leave the box, disabling, and the keys.
enum class Leave {
    Tab,            // Tab to the next control
    Click,          // a click on another control
    WindowFocus,    // the window itself takes the focus, as a game start does
    DisableFocused, // disabled while it has the focus, as a game start does
    DisableAlone,   // disabled while another control has the focus
    OtherWindow,    // another window activated, then this one again
    Minimise,       // the window minimised, then restored
    Popup,          // a popup menu opened over it, then closed
    Enter,          // the Enter key
    Up,             // the Up key
    Down,           // the Down key
};
Q_DECLARE_METATYPE(Leave)

void WidgetsTest::spinTypedTextKeptOrBroughtWithinLimits_data() {
    QTest::addColumn<QString>("keys");  // typed after selecting all ("" is Backspace)
    QTest::addColumn<QString>("typed"); // the text the keys leave: only digits and signs
    QTest::addColumn<int>("value");     // Value() while it is typed
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<QString>("text"); // the text afterwards
    QTest::addColumn<int>("valueAfter");

    const struct {
        const char* keys;
        const char* typed;
        int value;
        const char* limited; // the text once brought within the limits
    } texts[] = {
        {"+7", "+7", 7, "+7"},
        {"05", "05", 5, "05"},
        {"007", "007", 7, "007"},
        {"7", "7", 7, "7"},
        {"10", "10", 10, "10"},
        {"1", "1", 1, "1"},
        {"x8y", "8", 8, "8"},   // letters are not taken
        {" 6 ", "6", 6, "6"},   // nor spaces
        {"15", "15", 15, "10"}, // beyond a limit: the limit, once the focus has gone
        {"0", "0", 0, "1"},
        {"+0", "+0", 0, "1"},
        {"-3", "-3", -3, "1"},
        {"2147483647", "2147483647", INT_MAX, "10"},
        {"-2147483648", "-2147483648", INT_MIN, "1"},
        // A text the integer parse rejects reads as 1, however large it looks, and stays.
        {"", "", 1, ""},
        {"-", "-", 1, "-"},
        {"99999999999", "99999999999", 1, "99999999999"},
        {"5-", "5-", 1, "5-"},
        {"--5", "--5", 1, "--5"},
    };
    const struct {
        Leave leave;
        const char* name;
    } leaves[] = {
        {Leave::Tab, "Tab"},
        {Leave::Click, "click on another control"},
        {Leave::WindowFocus, "window takes the focus"},
        {Leave::DisableFocused, "disabled while focused"},
        {Leave::DisableAlone, "disabled while unfocused"},
        {Leave::OtherWindow, "another window and back"},
        {Leave::Minimise, "minimised and restored"},
        {Leave::Popup, "popup menu"},
        {Leave::Enter, "Enter"},
        {Leave::Up, "Up key"},
        {Leave::Down, "Down key"},
    };
    for (const auto& t : texts) {
        for (const auto& l : leaves) {
            const QString typed = QString::fromLatin1(t.typed);
            QString text = typed;
            int after = t.value;
            switch (l.leave) {
            case Leave::Tab:
            case Leave::Click:
            case Leave::WindowFocus:
            case Leave::DisableFocused:
            case Leave::DisableAlone:
                text = QString::fromLatin1(t.limited);
                after = qBound(1, t.value, 10);
                break;
            case Leave::Up:
            case Leave::Down: {
                // A step goes to the next value within the limits and shows it; at the limit
                // it steps in that direction (a text read as 1 included), nothing happens.
                const int step = l.leave == Leave::Up ? 1 : -1;
                if (t.value != (step > 0 ? 10 : 1)) {
                    after = int(qBound(qint64(1), qint64(t.value) + step, qint64(10)));
                    text = QString::number(after);
                }
                break;
            }
            default:
                break;
            }
            QTest::addRow("'%s', %s", t.keys, l.name)
                << QString::fromLatin1(t.keys) << typed << t.value << l.leave << text << after;
        }
    }
}

void WidgetsTest::spinTypedTextKeptOrBroughtWithinLimits() {
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(Leave, leave);
    QFETCH(QString, text);
    QFETCH(int, valueAfter);
    SpinWindow w;
    QVERIFY(w.spin->hasFocus());
    // Disabling must bring the value within limits by itself, not only through the focus
    // loss it causes, so then the keys are typed while another control has the focus.
    if (leave == Leave::DisableAlone)
        w.other->setFocus();

    w.type(keys);
    QCOMPARE(w.text(), typed);
    QCOMPARE(w.spin->Value(), value);

    // Each way is checked to reach the box as the focus loss it stands for, if any; the ways
    // that leave the window or open a popup leave the focus on the box within the window.
    w.focusOuts.reasons.clear();
    QList<Qt::FocusReason> reasons;
    bool focusStays = true;
    switch (leave) {
    case Leave::Tab:
        QTest::keyClick(w.spin, Qt::Key_Tab);
        QVERIFY(w.other->hasFocus());
        reasons = {Qt::TabFocusReason};
        focusStays = false;
        break;
    case Leave::Click:
        QTest::mouseClick(w.other, Qt::LeftButton);
        QVERIFY(w.other->hasFocus());
        reasons = {Qt::MouseFocusReason};
        focusStays = false;
        break;
    case Leave::WindowFocus:
        w.window.setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), &w.window);
        reasons = {Qt::OtherFocusReason};
        focusStays = false;
        break;
    case Leave::DisableFocused:
        w.spin->setEnabled(false);
        reasons = w.focusOuts.reasons; // whichever way Qt moves the focus on
        QCOMPARE(reasons.size(), 1);
        focusStays = false;
        break;
    case Leave::DisableAlone:
        w.spin->setEnabled(false);
        focusStays = false;
        break;
    case Leave::OtherWindow: {
        QWidget another;
        another.show();
        another.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&another));
        QVERIFY(!w.window.isActiveWindow());
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        reasons = {Qt::ActiveWindowFocusReason};
        break;
    }
    case Leave::Minimise:
        // The window is hidden and shown again; whether it is deactivated meanwhile is up
        // to the window system (offscreen it is not).
        w.window.showMinimized();
        TRY_VERIFY(w.window.isMinimized());
        w.window.showNormal();
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        if (!w.focusOuts.reasons.isEmpty())
            reasons = {Qt::ActiveWindowFocusReason};
        break;
    case Leave::Popup: {
        QMenu menu(&w.window);
        menu.addAction(QStringLiteral("Step up"));
        menu.popup(w.spin->mapToGlobal(QPoint(0, w.spin->height())));
        TRY_COMPARE(QApplication::activePopupWidget(), &menu);
        menu.close();
        TRY_VERIFY(!QApplication::activePopupWidget());
        reasons = {Qt::PopupFocusReason};
        break;
    }
    case Leave::Enter:
        QTest::keyClick(w.spin, Qt::Key_Return);
        break;
    case Leave::Up:
    case Leave::Down:
        QTest::keyClick(w.spin, leave == Leave::Up ? Qt::Key_Up : Qt::Key_Down);
        break;
    }
    QCOMPARE(w.focusOuts.reasons, reasons);
    if (focusStays)
        QCOMPARE(QApplication::focusWidget(), w.spin);

    QCOMPARE(w.text(), text);
    QCOMPARE(w.spin->Value(), valueAfter);
}

void WidgetsTest::timerSameIntervalKeepsCountdown() {
    TickTimer timer(100000);
    timer.setEnabled(true);
    QTest::qWait(400);
    QVERIFY(timer.remainingTime() <= 99700);

    timer.setInterval(100000);
    QVERIFY2(timer.remainingTime() <= 99700, qPrintable(QString::number(timer.remainingTime())));
    timer.setEnabled(true);
    QVERIFY2(timer.remainingTime() <= 99700, qPrintable(QString::number(timer.remainingTime())));
    QCOMPARE(timer.interval(), 100000);
    QVERIFY(timer.enabled());
}

void WidgetsTest::timerNewIntervalRestartsCountdown() {
    TickTimer timer(100000);
    timer.setEnabled(true);
    QTest::qWait(400);
    QVERIFY(timer.remainingTime() <= 99700);

    timer.setInterval(99999);
    QVERIFY2(timer.remainingTime() > 99800, qPrintable(QString::number(timer.remainingTime())));
    QCOMPARE(timer.interval(), 99999);

    // Off and on again also counts from the moment it was enabled.
    QTest::qWait(400);
    timer.setEnabled(false);
    timer.setEnabled(true);
    QVERIFY2(timer.remainingTime() > 99800, qPrintable(QString::number(timer.remainingTime())));
}

void WidgetsTest::timerEnableStartsAndDisableStops() {
    TickTimer timer(20);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    QVERIFY(!timer.enabled());
    QTest::qWait(200);
    QCOMPARE(ticks, 0);

    timer.setEnabled(true);
    QVERIFY(timer.enabled());
    TRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 10000);

    timer.setEnabled(false);
    const int stoppedAt = ticks;
    QTest::qWait(200);
    QCOMPARE(ticks, stoppedAt);
}

void WidgetsTest::timerDisabledArmsNothing() {
    TickTimer timer(20);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    QCOMPARE(timer.remainingTime(), -1);
    timer.setInterval(30);
    QCOMPARE(timer.interval(), 30);
    QCOMPARE(timer.remainingTime(), -1);
    timer.setEnabled(false);
    QCOMPARE(timer.remainingTime(), -1);
    QTest::qWait(200);
    QCOMPARE(ticks, 0);

    // A tick that disables its own timer gets no further tick.
    timer.OnTimer = [&] {
        ++ticks;
        timer.setEnabled(false);
    };
    timer.setEnabled(true);
    TRY_COMPARE_WITH_TIMEOUT(ticks, 1, 10000);
    QTest::qWait(200);
    QCOMPARE(ticks, 1);
    QCOMPARE(timer.remainingTime(), -1);
}

void WidgetsTest::timerTicksDoNotOverlap() {
    TickTimer timer(5);
    bool inTick = false;
    bool overlapped = false;
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        if (inTick) {
            overlapped = true;
            return;
        }
        inTick = true;
        QTest::qWait(60); // spins the event loop for many intervals, as a message box would
        inTick = false;
    };
    timer.setEnabled(true);
    TRY_VERIFY_WITH_TIMEOUT(ticks >= 3 || overlapped, 10000);
    timer.setEnabled(false);
    QVERIFY(!overlapped);
}

void WidgetsTest::plainMessageBox_data() {
    QTest::addColumn<bool>("pressOk"); // otherwise the box is closed with Esc
    QTest::newRow("OK") << true;
    QTest::newRow("Esc") << false;
}

void WidgetsTest::plainMessageBox() {
    QFETCH(bool, pressOk);
    ModalAnswerer answerer;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint offset(-999, -999);
    answerer.act([&](QWidget* box) {
        modality = box->windowModality();
        offset = offcentre(box);
        if (pressOk) {
            ModalAnswerer::pressButton(box, QStringLiteral("OK"));
        } else {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        }
    });

    ShowMessage(QStringLiteral("Вы съели себя"));

    QCOMPARE(answerer.seen().size(), 1);
    const SeenBox& box = answerer.seen().front();
    QCOMPARE(box.title, QStringLiteral("Velmora"));
    QCOMPARE(box.text, QStringLiteral("Вы съели себя"));
    QCOMPARE(box.icon, int(QMessageBox::NoIcon));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(modality, Qt::ApplicationModal);
    // Centred as shown: the box takes its final size only when it is shown.
    QVERIFY2(nearlycentred(offset),
             qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
}

void WidgetsTest::markupShownAsText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("failure"); // shown by the error report, else as a plain box
    QTest::newRow("a record score of tags, in the error report")
        << "'<b>5</b>' is not a valid integer value" << true;
    QTest::newRow("an image tag in the error report")
        << "'<img src=\"/etc/passwd\">' is not a valid integer value" << true;
    QTest::newRow("a plain box") << "<h1>Вы съели себя</h1>" << false;
}

// Laid out as its characters, tags and all: a box that took the text for markup would lay out
// only "5" (or an image, or a heading) and be narrower or taller than the text itself.
void WidgetsTest::markupShownAsText() {
    QFETCH(QString, message);
    QFETCH(bool, failure);
    QSize laidout;
    QSize literal;
    ModalAnswerer answerer;
    answerer.act([&](QWidget* box) {
        if (const QLabel* label = shownTextLabel(box)) {
            laidout = label->sizeHint();
            const QFontMetrics metrics(label->font());
            literal = QSize(metrics.horizontalAdvance(label->text()), metrics.height());
        }
        ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });

    if (failure)
        QVERIFY(!guarded([&] { throw ToolkitError(message); }));
    else
        ShowMessage(message);

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().front().text, failure ? message + QLatin1Char('.') : message);
    QVERIFY2(laidout.width() >= literal.width() && laidout.height() <= literal.height() + 2,
             qPrintable(QStringLiteral("laid out %1 x %2, the text itself %3 x %4")
                            .arg(laidout.width())
                            .arg(laidout.height())
                            .arg(literal.width())
                            .arg(literal.height())));
}

void WidgetsTest::confirmationBox_data() {
    QTest::addColumn<int>("answer"); // 0: click Yes, 1: click No, 2: Esc, 3: Enter
    QTest::addColumn<bool>("result");

    QTest::newRow("Yes") << 0 << true;
    QTest::newRow("No") << 1 << false;
    QTest::newRow("Esc answers No") << 2 << false;
    QTest::newRow("Enter takes the default, Yes") << 3 << true;
}

void WidgetsTest::confirmationBox() {
    QFETCH(int, answer);
    QFETCH(bool, result);
    ModalAnswerer answerer;
    QPoint offset(-999, -999);
    answerer.act([&](QWidget* box) {
        offset = offcentre(box);
        if (answer == 0) {
            ModalAnswerer::pressButton(box, QStringLiteral("&Yes"));
        } else if (answer == 1) {
            ModalAnswerer::pressButton(box, QStringLiteral("&No"));
        } else {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box,
                            answer == 2 ? Qt::Key_Escape : Qt::Key_Return);
        }
    });

    const bool yes = ConfirmYesNo(
        QStringLiteral("Внимание! Отсутствует файл Players.dat. Он необходим для фиксирования "
                       "информации о рекордах. Хотите его создать?"));

    QCOMPARE(yes, result);
    QCOMPARE(answerer.seen().size(), 1);
    const SeenBox& box = answerer.seen().front();
    QCOMPARE(box.title, QStringLiteral("Confirm"));
    QCOMPARE(box.text, QStringLiteral("Внимание! Отсутствует файл Players.dat. Он необходим для "
                                      "фиксирования информации о рекордах. Хотите его создать?"));
    // A long question widens the box as it is shown; it is centred at its final size.
    QVERIFY2(nearlycentred(offset),
             qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(box.icon, int(QMessageBox::Question));
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
}

void WidgetsTest::labelMouseEvents_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QStringList>("events");

    // Gestures: p = press inside, r = release inside, o = release outside, d = double-click
    // press; a letter after them names the button (L, R, M).
    QTest::newRow("left click") << "pL rL" << QStringList{"down L", "click", "up L"};
    QTest::newRow("right click") << "pR rR" << QStringList{"down R", "up R"};
    QTest::newRow("middle click") << "pM rM" << QStringList{"down M", "up M"};
    QTest::newRow("left released outside") << "pL oL" << QStringList{"down L", "up L"};
    QTest::newRow("right released outside") << "pR oR" << QStringList{"down R", "up R"};
    QTest::newRow("left double click")
        << "pL rL dL rL" << QStringList{"down L", "click", "up L", "down L", "up L"};
    QTest::newRow("two single clicks")
        << "pL rL pL rL" << QStringList{"down L", "click", "up L", "down L", "click", "up L"};
}

void WidgetsTest::labelMouseEvents() {
    QFETCH(QString, gesture);
    QFETCH(QStringList, events);
    QWidget window;
    window.resize(200, 100);
    Label label(&window, QStringLiteral("Старт"), QRect(8, 0, 57, 20), Qt::AlignHCenter);
    QStringList seen;
    auto name = [](Qt::MouseButton b) {
        return b == Qt::LeftButton     ? QStringLiteral("L")
               : b == Qt::RightButton  ? QStringLiteral("R")
               : b == Qt::MiddleButton ? QStringLiteral("M")
                                       : QStringLiteral("?");
    };
    label.OnClick = [&] { seen << QStringLiteral("click"); };
    label.OnMouseDown = [&](Qt::MouseButton b) { seen << QStringLiteral("down ") + name(b); };
    label.OnMouseUp = [&](Qt::MouseButton b) { seen << QStringLiteral("up ") + name(b); };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPoint inside = label.rect().center();
    const QPoint outside(label.width() + 40, label.height() / 2);
    for (const QString& step : gesture.split(QLatin1Char(' '))) {
        const Qt::MouseButton button = step[1] == QLatin1Char('L')   ? Qt::LeftButton
                                       : step[1] == QLatin1Char('R') ? Qt::RightButton
                                                                     : Qt::MiddleButton;
        switch (step[0].toLatin1()) {
        case 'p':
            QTest::mousePress(&label, button, Qt::NoModifier, inside);
            break;
        case 'r':
            QTest::mouseRelease(&label, button, Qt::NoModifier, inside);
            break;
        case 'o':
            QTest::mouseRelease(&label, button, Qt::NoModifier, outside);
            break;
        case 'd':
            QTest::mouseDClick(&label, button, Qt::NoModifier, inside);
            break;
        default:
            QFAIL("bad gesture");
        }
    }

    QCOMPARE(seen, events);
}

QTEST_MAIN(WidgetsTest)
#include "test_widgets.moc"
