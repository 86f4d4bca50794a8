// The windows keep the light look of a default desktop under a dark desktop theme: every window,
// control, box, menu and tooltip of the game has the light palette and Qt's Fusion style.
#include "common/gamefixture.h"
#include "records/tform2.h"
#include "support/label.h"
#include "support/messagebox.h"
#include "support/palette.h"
#include "support/spinedit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <memory>

namespace {

// The classes a platform theme gives palettes of its own (menus, message texts, edits...).
const char* const kThemedClasses[] = {
    "QAbstractButton", "QAbstractItemView", "QCheckBox",    "QGroupBox", "QHeaderView",
    "QLabel",          "QLineEdit",         "QMenu",        "QMenuBar",  "QMessageBoxLabel",
    "QRadioButton",    "QTabBar",           "QTextControl", "QTextEdit", "QToolButton"};

// A dark desktop's palette: window, text and edits as GTK's dark Adwaita gives them through
// Qt's GTK theme, dark tooltips, and the desktop's own accent where Qt has that role.
QPalette darkpalette() {
    QPalette pal(QColor(240, 240, 240), QColor(50, 50, 50));
    pal.setColor(QPalette::Base, QColor(36, 36, 36));
    pal.setColor(QPalette::Text, QColor(240, 240, 240));
    pal.setColor(QPalette::ToolTipBase, QColor(38, 38, 38));
    pal.setColor(QPalette::ToolTipText, QColor(240, 240, 240));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    pal.setColor(QPalette::Accent, QColor(120, 174, 237));
#endif
    return pal;
}

// What a dark desktop has set: the Adwaita-Dark style (and its palette), or a platform theme's
// dark palettes for the application, the classes it themes and the tooltips.
enum Desktop { AdwaitaDarkStyle, DarkThemePalettes };

// Puts the application in the state a dark desktop leaves it in before the game sets its look.
void darkdesktop(int desktop) {
    if (desktop == AdwaitaDarkStyle) {
        QStyle* style = QStyleFactory::create(QStringLiteral("Adwaita-Dark"));
        QVERIFY2(style, "no Adwaita-Dark style (scripts/setup test installs adwaita-qt6)");
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    } else {
        const QPalette dark = darkpalette();
        QApplication::setPalette(dark);
        for (const char* className : kThemedClasses)
            QApplication::setPalette(dark, className);
        QToolTip::setPalette(dark);
    }
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);
}

const QPalette::ColorRole kRoles[] = {
    QPalette::Window,        QPalette::WindowText,  QPalette::Base,
    QPalette::AlternateBase, QPalette::Text,        QPalette::Button,
    QPalette::ButtonText,    QPalette::BrightText,  QPalette::Light,
    QPalette::Midlight,      QPalette::Mid,         QPalette::Dark,
    QPalette::Shadow,        QPalette::Highlight,   QPalette::HighlightedText,
    QPalette::ToolTipBase,   QPalette::ToolTipText, QPalette::PlaceholderText,
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    QPalette::Accent,
#endif
};

// The roles of the widget's palette, in every colour group, that differ from the light palette,
// leaving out the colour the game gives a control itself (a label's text, the records panel's
// face); empty when there are none.
QStringList unlike(const QWidget* widget, const QPalette& pal, const QPalette& light) {
    QStringList out;
    for (int g = 0; g < 3; ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (QPalette::ColorRole role : kRoles) {
            if (role == QPalette::WindowText && qobject_cast<const Label*>(widget))
                continue;
            if (role == QPalette::Base && Form1 &&
                (widget == Form1->Memo2 || Form1->Memo2->isAncestorOf(widget)))
                continue;
            if (pal.color(group, role) != light.color(group, role))
                out << QStringLiteral("%1 role %2 group %3: %4, light %5")
                           .arg(QLatin1String(widget->metaObject()->className()))
                           .arg(int(role))
                           .arg(g)
                           .arg(pal.color(group, role).name(), light.color(group, role).name());
        }
    }
    return out;
}

// Checks a window and each of its controls: light palette, Fusion style.
void checkwindow(QWidget* window, const char* what) {
    const QPalette light = defaultLightPalette();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    QStringList wrong;
    for (QWidget* w : widgets) {
        w->ensurePolished();
        wrong << unlike(w, w->palette(), light);
        // The game's style is Fusion under a proxy of its own (the order of a box's buttons).
        const auto* proxy = qobject_cast<const QProxyStyle*>(w->style());
        const QString name =
            proxy && proxy->baseStyle() ? proxy->baseStyle()->name() : w->style()->name();
        if (name != QLatin1String("fusion"))
            wrong << QStringLiteral("%1 has the style %2")
                         .arg(QLatin1String(w->metaObject()->className()), name);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: ").arg(QLatin1String(what)) +
                                         wrong.mid(0, 8).join(QStringLiteral("; "))));
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lightPaletteIsQtsDefault();
    void windowsKeepLightLook_data();
    void windowsKeepLightLook();
};

// The palette is the one Qt's Fusion style gives where no theme is set (run first, before any
// dark desktop is put in place): every role in every colour group.
void ThemeTest::lightPaletteIsQtsDefault() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);
    const QPalette qt = fusion->standardPalette();
    const QPalette ours = defaultLightPalette();
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            QVERIFY2(ours.brush(group, role) == qt.brush(group, role),
                     qPrintable(QStringLiteral("group %1 role %2: %3, Qt's %4")
                                    .arg(g)
                                    .arg(r)
                                    .arg(ours.color(group, role).name(QColor::HexArgb),
                                         qt.color(group, role).name(QColor::HexArgb))));
        }
}

void ThemeTest::windowsKeepLightLook_data() {
    QTest::addColumn<int>("desktop");
    QTest::newRow("Adwaita-Dark style") << int(AdwaitaDarkStyle);
    QTest::newRow("dark theme palettes, menus and tooltips included") << int(DarkThemePalettes);
}

void ThemeTest::windowsKeepLightLook() {
    QFETCH(int, desktop);
    darkdesktop(desktop);
    if (QTest::currentTestFailed())
        return;
    useDefaultLook();

    // The start-up question comes first: no records file yet.
    GameFixture game;
    bool questionChecked = false;
    game.answerer().act([&](QWidget* box) {
        checkwindow(box, "start-up question");
        questionChecked = true;
        ModalAnswerer::pressButton(box, QStringLiteral("&Yes"));
    });
    game.create();
    QVERIFY(questionChecked);
    if (QTest::currentTestFailed())
        return;

    TForm1& f = game.form();
    checkwindow(&f, "main window");
    f.Memo2->show();
    checkwindow(f.Memo2, "records panel");
    QCOMPARE(f.Memo2->palette().color(QPalette::Base), QColor(192, 192, 192));
    QCOMPARE(f.Memo2->palette().color(QPalette::Text), QColor(Qt::black));
    f.Memo2->hide();
    checkwindow(Form2, "winner dialog");

    // A plain box and an error report.
    int boxes = 0;
    game.answerer().act([&](QWidget* box) {
        checkwindow(box, "plain box");
        ++boxes;
        ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });
    ShowMessage(QStringLiteral("Игра окончена"));
    game.answerer().act([&](QWidget* box) {
        checkwindow(box, "error report");
        ++boxes;
        ModalAnswerer::pressButton(box, QStringLiteral("OK"));
    });
    ShowOkBox(QMessageBox::Critical, QStringLiteral("Stream write error."));
    QCOMPARE(boxes, 2);

    // The spin box's context menu, a popup of its own.
    bool menuChecked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            checkwindow(menu, "spin box's context menu");
            menuChecked = true;
            menu->close();
        }
    });
    poll.start();
    QLineEdit* edit = f.SpinEdit1->findChild<QLineEdit*>();
    QVERIFY(edit);
    const QPoint at = edit->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(f.SpinEdit1, &menuEvent);
    poll.stop();
    QVERIFY(menuChecked);

    // A tooltip.
    QToolTip::showText(f.mapToGlobal(QPoint(20, 20)), QStringLiteral("рекорды"), &f);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    QVERIFY(tip);
    checkwindow(tip, "tooltip");
    QToolTip::hideText();
}

QTEST_MAIN(ThemeTest)
#include "test_theme.moc"
