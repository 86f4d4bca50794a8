// What the player sees: each control's text drawn whole inside its control, with nothing over it.
//
// The check reads the window's picture, never the controls' texts. For one text it makes:
// - the picture of the window as the player sees it;
// - the same picture with that one control's text colours made transparent, so that only the
//   text's own pixels change between the two (scroll bars, frames and neighbours stay put);
// - a reference: the text drawn alone, in the control's face and alignment, at the place the
//   control lays it out, without clipping, so that it shows where the whole text would reach.
// A reference pixel is ink when its coverage is at least half; a window pixel shows ink when
// the two pictures differ there by more than kInkStep in some channel. The text passes when
// (a) its reference ink lies wholly inside the control's box and (b) every reference ink pixel
// is ink in the window's picture. The reference may sit up to kSlack device pixels off the
// place worked out for it (a control centres by whole pixels where the painter uses fractions),
// and the best of those places is taken; no other tolerance is allowed.
#include "common/gamefixture.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/label.h"
#include "support/spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBlock>
#include <cmath>
#include <optional>

namespace {

constexpr int kInkStep = 40;
constexpr int kSlack = 2;

enum class State { StartUp, Panel, PanelLongNames, WinnerDialog };

// A text as the control should show it.
struct ShownText {
    QWidget* window = nullptr;  // the window whose picture is read
    QWidget* control = nullptr; // whose text colours are made transparent
    QString text;
    QFont font;
    QRect layout; // the rectangle the control aligns the text in (window coordinates)
    int flags = 0;
    QRect box; // the control's rectangle the text must stay inside (window coordinates)
};

QRect inwindow(const QWidget* widget, const QRect& rect) {
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

ShownText labeltext(Label* label) {
    return {label->window(),
            label,
            label->text(),
            label->font(),
            inwindow(label, label->contentsRect()),
            int(label->alignment()),
            inwindow(label, label->rect())};
}

ShownText checkboxtext(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return {box->window(),
            box,
            box->text(),
            box->font(),
            inwindow(box, contents),
            int(Qt::AlignLeft | Qt::AlignVCenter),
            inwindow(box, box->rect())};
}

ShownText buttontext(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {button->window(),
            button,
            button->text(),
            button->font(),
            inwindow(button, contents),
            int(Qt::AlignCenter),
            inwindow(button, button->rect())};
}

// A line edit shows its text 2 pixels in from its contents, centred in height.
ShownText edittext(QLineEdit* edit, QWidget* control) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .adjusted(2, 0, -2, 0);
    return {edit->window(),
            control,
            edit->text(),
            edit->font(),
            inwindow(edit, contents),
            int(edit->alignment()),
            inwindow(edit, edit->rect())};
}

// Line n of the panel, where the panel lays it out; its box is the part of the panel that
// shows text (inside the frame, beside any scroll bar).
ShownText panelline(QPlainTextEdit* panel, int n) {
    const QTextBlock block = panel->document()->findBlockByNumber(n);
    const QRect at = panel->cursorRect(QTextCursor(block));
    QWidget* viewport = panel->viewport();
    return {panel->window(),
            panel,
            block.text(),
            panel->font(),
            QRect(viewport->mapTo(panel->window(), at.topLeft()), QSize(100000, at.height())),
            int(Qt::AlignLeft | Qt::AlignTop),
            inwindow(viewport, viewport->rect())};
}

std::optional<ShownText> findtext(TForm1& f, const QString& control) {
    const std::pair<Label*, const char*> labels[] = {
        {f.Label1, "Label1"},   {f.Label2, "Label2"},   {f.Label3, "Label3"},
        {f.Label4, "Label4"},   {f.Label5, "Label5"},   {f.Label6, "Label6"},
        {f.Label7, "Label7"},   {f.Label8, "Label8"},   {f.Label9, "Label9"},
        {f.Label10, "Label10"}, {f.Label11, "Label11"}, {f.Label12, "Label12"}};
    for (const auto& [label, name] : labels)
        if (control == QLatin1String(name))
            return labeltext(label);
    if (control == QLatin1String("CheckBox1"))
        return checkboxtext(f.CheckBox1);
    if (control == QLatin1String("SpinEdit1"))
        return edittext(f.SpinEdit1->findChild<QLineEdit*>(), f.SpinEdit1);
    if (control.startsWith(QLatin1String("Memo2 line ")))
        return panelline(f.Memo2, control.mid(11).toInt());
    if (control == QLatin1String("Edit1"))
        return edittext(Form2->Edit1, Form2->Edit1);
    if (control == QLatin1String("Button1"))
        return buttontext(Form2->Button1);
    return std::nullopt;
}

QImage grabbed(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window's picture once it has settled: the events it has posted to itself (laying out a
// scroll area, showing or hiding its bars) have run and two pictures in a row are the same.
QImage picture(QWidget* window) {
    QImage last = grabbed(window);
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QImage next = grabbed(window);
        if (next == last)
            return next;
        last = std::move(next);
    }
    qWarning("the window kept changing");
    return last;
}

// The window's picture with the control's text colours transparent.
QImage withouttext(const ShownText& t) {
    const QPalette old = t.control->palette();
    QPalette blank = old;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                QPalette::HighlightedText, QPalette::BrightText})
            blank.setColor(group, role, Qt::transparent);
    t.control->setPalette(blank);
    QImage image = picture(t.window);
    t.control->setPalette(old);
    return image;
}

QImage reference(const ShownText& t, const QImage& like) {
    QImage image(like.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(like.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(t.font);
    painter.setPen(Qt::black);
    painter.drawText(t.layout, t.flags | Qt::TextDontClip, t.text);
    return image;
}

bool showsink(const QImage& shown, const QImage& blank, QPoint p) {
    if (!shown.rect().contains(p))
        return false;
    const QRgb a = shown.pixel(p);
    const QRgb b = blank.pixel(p);
    return qAbs(qRed(a) - qRed(b)) > kInkStep || qAbs(qGreen(a) - qGreen(b)) > kInkStep ||
           qAbs(qBlue(a) - qBlue(b)) > kInkStep;
}

// The device pixels of a rectangle of window coordinates: those at least half inside it (at a
// scale of 1.5 a control may end in the middle of a device pixel).
QRect devicebox(const QRect& box, qreal ratio) {
    const auto first = [ratio](int edge) { return int(std::ceil(edge * ratio - 0.5 - 1e-9)); };
    const auto last = [ratio](int edge) { return int(std::floor(edge * ratio - 0.5 + 1e-9)); };
    return QRect(QPoint(first(box.x()), first(box.y())),
                 QPoint(last(box.x() + box.width()), last(box.y() + box.height())));
}

QString rectText(const QRect& r) {
    return QStringLiteral("(%1, %2; %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Empty when the text is shown whole; else what is wrong, in device pixels of the picture.
// A text that may be cut at the box's right edge is checked only up to that edge.
QString checktext(const ShownText& t, bool cutAtRight) {
    const QImage shown = picture(t.window);
    const QImage blank = withouttext(t);
    const QImage ref = reference(t, shown);
    const qreal ratio = shown.devicePixelRatio();
    const QRect box = devicebox(t.box, ratio);

    QList<QPoint> ink;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            if (qAlpha(ref.pixel(x, y)) >= 128)
                ink << QPoint(x, y);
    if (ink.isEmpty())
        return QStringLiteral("the reference of \"%1\" has no ink").arg(t.text);

    QPoint best;
    int bestSeen = -1;
    for (int dy = -kSlack; dy <= kSlack; ++dy)
        for (int dx = -kSlack; dx <= kSlack; ++dx) {
            const QPoint d(dx, dy);
            int seen = 0;
            for (const QPoint p : ink)
                if (showsink(shown, blank, p + d))
                    ++seen;
            if (seen > bestSeen ||
                (seen == bestSeen && d.manhattanLength() < best.manhattanLength())) {
                bestSeen = seen;
                best = d;
            }
        }

    QRect reach;
    int checked = 0;
    int missing = 0;
    QPoint firstMissing;
    for (const QPoint p : ink) {
        const QPoint at = p + best;
        if (cutAtRight && at.x() > box.right())
            continue;
        reach |= QRect(at, QSize(1, 1));
        ++checked;
        if (!showsink(shown, blank, at)) {
            if (missing++ == 0)
                firstMissing = at;
        }
    }
    QStringList faults;
    if (!box.contains(reach))
        faults << QStringLiteral("its ink %1 reaches outside the control's box %2")
                      .arg(rectText(reach), rectText(box));
    if (missing > 0)
        faults << QStringLiteral("%1 of its %2 ink pixels are not ink in the picture (the first "
                                 "at %3, %4)")
                      .arg(missing)
                      .arg(checked)
                      .arg(firstMissing.x())
                      .arg(firstMissing.y());
    if (faults.isEmpty())
        return QString();
    return QStringLiteral("\"%1\" at scale %2: %3")
        .arg(t.text)
        .arg(ratio)
        .arg(faults.join(QStringLiteral("; ")));
}

// Records whose holders are wider than the panel: the first and the last row.
QByteArray longnamesfile() {
    QStringList lines = defaultrecordtable();
    QString name;
    while (name.size() < 60)
        name += QStringLiteral("Длинноимённый ");
    lines[2] = name;
    lines[32] = name;
    return recordsfile(lines);
}

const char* const kMainControls[] = {"Label1",    "Label11",   "Label3",  "Label4", "Label6",
                                     "Label2",    "Label8",    "Label10", "Label7", "Label5",
                                     "CheckBox1", "SpinEdit1", "Label9",  "Label12"};

} // namespace

Q_DECLARE_METATYPE(State)

class PictureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textShownWhole_data();
    void textShownWhole();
};

void PictureTest::textShownWhole_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("cutAtRight"); // a line wider than the panel is cut at its edge

    for (const char* control : kMainControls)
        QTest::addRow("start-up: %s", control)
            << State::StartUp << QString::fromLatin1(control) << false;
    for (const char* control : kMainControls)
        QTest::addRow("panel shown: %s", control)
            << State::Panel << QString::fromLatin1(control) << false;
    for (int line = 0; line < 14; ++line) {
        if (line == 2)
            continue; // empty
        QTest::addRow("panel shown: Memo2 line %d", line)
            << State::Panel << QStringLiteral("Memo2 line %1").arg(line) << false;
    }
    for (int line = 0; line < 14; ++line) {
        if (line == 2)
            continue;
        QTest::addRow("panel with names wider than it: Memo2 line %d", line)
            << State::PanelLongNames << QStringLiteral("Memo2 line %1").arg(line)
            << (line == 3 || line == 13);
    }
    QTest::newRow("winner dialog: Edit1")
        << State::WinnerDialog << QStringLiteral("Edit1") << false;
    QTest::newRow("winner dialog: Button1")
        << State::WinnerDialog << QStringLiteral("Button1") << false;
}

void PictureTest::textShownWhole() {
    QFETCH(State, state);
    QFETCH(QString, control);
    QFETCH(bool, cutAtRight);

    const QByteArray bytes =
        state == State::PanelLongNames ? longnamesfile() : defaultrecordsfile();
    GameFixture game(&bytes);
    game.create();
    TForm1& f = game.form();

    if (state == State::Panel || state == State::PanelLongNames) {
        game.key(Qt::Key_H);
        QVERIFY(f.Memo2->isVisible());
    }

    QString fault;
    if (state == State::WinnerDialog) {
        bool checked = false;
        game.answerer().act([&](QWidget* box) {
            if (box == Form2 && QTest::qWaitFor([] {
                    return QApplication::activeWindow() == Form2 && QApplication::focusWidget();
                })) {
                picture(Form2);
                const std::optional<ShownText> t = findtext(f, control);
                fault = t ? checktext(*t, cutAtRight) : QStringLiteral("no such control");
                checked = true;
            }
            QTest::keyClick(Form2->Edit1, Qt::Key_Return);
        });
        game.key(Qt::Key_Return); // start
        f.Label2->setText(QStringLiteral("1"));
        game.key(Qt::Key_Escape); // stop with a new record
        QVERIFY2(checked, "the winner dialog was not seen");
    } else {
        picture(&f); // laid out as the player sees it
        const std::optional<ShownText> t = findtext(f, control);
        QVERIFY2(t, qPrintable(control));
        fault = checktext(*t, cutAtRight);
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(PictureTest)
#include "test_picture.moc"
