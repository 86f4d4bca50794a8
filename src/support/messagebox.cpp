// Plain and confirmation message boxes, application-modal, and window frames centred on screen.
#include "support/messagebox.h"

#include "support/fixedwindow.h"
#include "support/mainform.h"
#include "support/x11desktop.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// The frame of the last window seen framed in this run (none before the first).
QMargins lastframe;

// The frame around a window as the window system reports it now; empty while unframed.
QMargins frameof(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The monitor a window of the game is centred on: the one the main window is on, or the
// primary one while there is no main window and for the main window itself. A new window
// opens on the monitor under the pointer, which is none of these.
QScreen* screenfor(const QWidget* window) {
    const QWidget* main = mainForm();
    if (main && main != window && main->isVisible()) {
        // The monitor that holds the centre of the main window's frame (Qt keeps screen() on
        // the one the window was on until its centre leaves it).
        if (QScreen* screen = QGuiApplication::screenAt(main->frameGeometry().center()))
            return screen;
        if (main->screen())
            return main->screen();
    }
    return QGuiApplication::primaryScreen();
}

// Moves the window so that a frame of the given margins around it is centred on its monitor.
void placeframe(QWidget* window, const QMargins& frame) {
    QScreen* screen = screenfor(window);
    if (!screen)
        return;
    QRect outer(QPoint(0, 0), window->size().grownBy(frame));
    outer.moveCenter(screen->availableGeometry().center());
    const QPoint client = outer.topLeft() + QPoint(frame.left(), frame.top());
    // move() takes the corner of the frame as far as Qt knows the frame already.
    window->move(client - (window->geometry().topLeft() - window->pos()));
}

// Waits for the window manager to frame a newly shown window, then centres it again when its
// frame is not the one it was placed by. Ends itself when done, when the window is hidden
// or destroyed, and after a second (no window manager: no frame ever comes).
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, const QMargins& assumed)
        : QObject(window), m_window(window), m_assumed(assumed) {
        connect(&m_poll, &QTimer::timeout, this, &FrameWatch::check);
        m_poll.start(10);
        QTimer::singleShot(1000, this, [this] { deleteLater(); });
    }

private:
    void check() {
        if (!m_window || !m_window->isVisible()) {
            finish();
            return;
        }
        // While the window manager is still building the frame, Qt may report margins
        // measured against a frame window that has not got its size yet (some of them
        // negative); a frame counts once it reads the same on two polls in a row.
        const QMargins frame = frameof(m_window);
        const bool plausible = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 &&
                               frame.right() >= 0 && frame.bottom() >= 0;
        const bool steady = plausible && frame == m_previous;
        m_previous = frame;
        if (!steady)
            return;
        lastframe = frame;
        if (frame != m_assumed)
            placeframe(m_window, frame);
        finish();
    }
    void finish() {
        m_poll.stop();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QMargins m_assumed;
    QMargins m_previous; // the frame the last poll read
    QTimer m_poll;
};

// The error box's text: a label that lays its text out itself, wrapped between words and, in a
// word wider than a line, anywhere between two characters (QLabel wraps plain text between
// words only and lets a longer word run past its edge). The text it holds is the text it shows,
// so its accessible text is the box's text. Line breaks break lines, a CR shows as a space, as
// in QLabel.
class ReportText : public QLabel {
public:
    explicit ReportText(const QLabel* model) : QLabel(model->text()) {
        setTextFormat(Qt::PlainText);
        setFont(model->font());
        setAlignment(model->alignment());
        setContentsMargins(model->contentsMargins());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setReportText(const QString& text) {
        setText(text);
        m_natural = -1;
        m_measured.reset();
        updateGeometry();
    }
    // Unwrapped, the label asks for the width of its widest line; wrapping, for no more than
    // a character's, and takes its height from the width it gets.
    void setWrapping(bool wrapping) {
        if (m_wrapping == wrapping)
            return;
        m_wrapping = wrapping;
        updateGeometry();
    }

    // The heights are a line's: the layout asks heightForWidth for the width it gives.
    QSize sizeHint() const override { return {naturalwidth() + horizontalmargins(), lineheight()}; }
    QSize minimumSizeHint() const override {
        const int width =
            m_wrapping ? qMin(naturalwidth(), fontMetrics().maxWidth()) : naturalwidth();
        return {width + horizontalmargins(), lineheight()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int lines = qMax(1, width - horizontalmargins());
        if (!m_measured || m_measured->first != lines) {
            QTextLayout layout;
            m_measured = {lines, int(std::ceil(laidout(layout, lines)))};
        }
        const QMargins margins = contentsMargins();
        return m_measured->second + margins.top() + margins.bottom();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect area = contentsRect();
        QTextLayout layout;
        const qreal height = laidout(layout, qMax(1, area.width()));
        qreal top = area.top();
        if (alignment() & Qt::AlignVCenter)
            top += qMax<qreal>(0, (area.height() - height) / 2);
        else if (alignment() & Qt::AlignBottom)
            top += qMax<qreal>(0, area.height() - height);
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, QPointF(area.left(), top));
    }

private:
    int lineheight() const {
        const QMargins margins = contentsMargins();
        return fontMetrics().height() + margins.top() + margins.bottom();
    }
    int horizontalmargins() const {
        const QMargins margins = contentsMargins();
        return margins.left() + margins.right();
    }
    // The text as the layout takes it: the same characters, line breaks as line separators.
    QString layouttext() const {
        QString lines = text();
        for (QChar& c : lines) {
            if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
            else if (c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
        }
        return lines;
    }
    // Lays the text out in lines of the given width, one under another; returns their height.
    qreal laidout(QTextLayout& layout, int width) const {
        layout.setText(layouttext());
        layout.setFont(font());
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        return height;
    }
    // The width of the widest line when the text is not wrapped.
    int naturalwidth() const {
        if (m_natural < 0) {
            QTextLayout layout;
            laidout(layout, QWIDGETSIZE_MAX);
            qreal widest = 0;
            for (int i = 0; i < layout.lineCount(); ++i)
                widest = qMax(widest, layout.lineAt(i).naturalTextWidth());
            m_natural = int(std::ceil(widest));
        }
        return m_natural;
    }

    bool m_wrapping = false;
    mutable int m_natural = -1;
    mutable std::optional<std::pair<int, int>> m_measured; // line width, height of the lines
};

// A message box that centres itself once it has taken its final size, which QMessageBox
// sets in its own showEvent, just before the window system shows it. An error box takes the
// size its text gives it (reportboxsize) instead.
class GameBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Shows the text in a ReportText in place of the box's own label, which stays hidden (it
    // keeps the text too: QMessageBox::text() and its copy read it).
    ReportText* usereporttext();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ReportText* m_reporttext = nullptr;
};

// The size an error box takes with its text: QMessageBox's own rule, on the label the box
// shows. The box is as wide as its widest line, or, when that is wider than half the
// available width of its monitor (at most 500 pixels), that wide with its text wrapped; at
// least as wide as its caption asks (QMessageBox's allowance for it); as tall as its layout is
// for that width, on Wayland with the caption bar and the border it draws there.
QSize reportboxsize(QMessageBox* box, ReportText* text) {
    const QScreen* screen = screenfor(box);
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const int soft = qMin(available.width() / 2, 500);
    QLayout* layout = box->layout();
    const auto minimumwidth = [&] {
        layout->invalidate();
        layout->activate();
        return layout->totalMinimumSize().width();
    };
    text->setWrapping(false);
    int width = minimumwidth();
    if (width > soft) {
        text->setWrapping(true);
        width = qMax(soft, minimumwidth());
    }
    const QFontMetrics caption(QApplication::font("QMdiSubWindowTitleBar"));
    width =
        qMax(width, qMin(caption.horizontalAdvance(box->windowTitle()) + 50, available.width()));
    return {width, layout->totalHeightForWidth(width)};
}

ReportText* GameBox::usereporttext() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !layout())
        return nullptr;
    m_reporttext = new ReportText(label);
    m_reporttext->setObjectName(QStringLiteral("velmora_report_text"));
    delete layout()->replaceWidget(label, m_reporttext);
    label->hide();
    return m_reporttext;
}

bool GameBox::event(QEvent* event) {
    // QMessageBox sizes itself again at each layout request, by the label it no longer shows;
    // an error box takes the size of the label it shows.
    if (m_reporttext && event->type() == QEvent::LayoutRequest) {
        const bool done = QDialog::event(event);
        setFixedSize(reportboxsize(this, m_reporttext));
        return done;
    }
    return QMessageBox::event(event);
}

void GameBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (m_reporttext) {
        setFixedSize(reportboxsize(this, m_reporttext));
        // As QMessageBox does after sizing itself: the layout requests its measures posted
        // would size the box again to its layout's liking.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
    centreonscreen(this);
}

// Makes a box application-modal; it will stay at its size, and on Wayland have a caption
// without buttons, as the winner dialog.
void preparebox(GameBox& box) {
    // A box shows its text as it stands: a rejected record line such as "<b>5</b>" is not
    // taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // After the modality: QMessageBox sets its window flags anew there.
    keepnormalstate(&box);
    drawcaptiononwayland(&box);
}

// Shows a box application-modal and centred on the screen; returns when it is closed.
void execCentred(GameBox& box) {
    preparebox(box);
    box.exec();
}

// An OK box's one button, its default and its escape.
void addokbutton(GameBox& box) {
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
}

} // namespace

void centreonscreen(QWidget* window) {
    QMargins frame = frameof(window);
    if (frame.isNull()) {
        // A window that is created does not take the frame into its position: the client's
        // corner is what is placed, so the frame can be allowed for here. The window manager
        // tells the frame it will draw before the window is mapped, so that the window opens
        // where it stays; one that does not tell is assumed to draw the last frame seen.
        window->winId();
        frame = frameextentsbeforemapping(window).value_or(lastframe);
        new FrameWatch(window, frame);
    }
    placeframe(window, frame);
}

void ShowOkBox(QMessageBox::Icon icon, const QString& text) {
    GameBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton, mainForm());
    addokbutton(box);
    execCentred(box);
}

void ShowReportBox(QMessageBox::Icon icon, const QString& text) {
    GameBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton, mainForm());
    addokbutton(box);
    box.usereporttext();
    execCentred(box);
}

struct ReportBoxGauge::Parts {
    explicit Parts(QMessageBox::Icon icon)
        : box(icon, QApplication::applicationName(), QString(), QMessageBox::NoButton, mainForm()) {
    }
    GameBox box;
    ReportText* text = nullptr;
    QMargins frame;
    QSize available;
};

ReportBoxGauge::ReportBoxGauge(QMessageBox::Icon icon) : m_parts(std::make_unique<Parts>(icon)) {
    GameBox& box = m_parts->box;
    addokbutton(box);
    m_parts->text = box.usereporttext();
    preparebox(box);
    const QScreen* screen = screenfor(&box);
    m_parts->available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // On Wayland the box draws its own caption and border, which its size holds; elsewhere
    // the window manager frames it, as it will tell of a window not yet shown.
    if (onwayland()) {
        // Nor does a Wayland compositor tell its clients the room its panels take: weston's
        // panel, 32 pixels across the top, is left free, and a box taller than what remains
        // is placed under it, its bottom off the screen. So that room is left.
        constexpr int kPanelRoom = 32;
        m_parts->available.rheight() -= kPanelRoom;
    } else {
        box.winId();
        m_parts->frame = frameextentsbeforemapping(&box).value_or(lastframe);
    }
}

ReportBoxGauge::~ReportBoxGauge() = default;

QSize ReportBoxGauge::size(const QString& text) {
    if (!m_parts->text)
        return {};
    m_parts->text->setReportText(text);
    return reportboxsize(&m_parts->box, m_parts->text);
}

bool ReportBoxGauge::fits(const QString& text) {
    const QSize framed = size(text).grownBy(m_parts->frame);
    return framed.width() <= m_parts->available.width() &&
           framed.height() <= m_parts->available.height();
}

qsizetype ReportBoxGauge::mostCharacters() const {
    const QFontMetrics metrics(m_parts->text ? m_parts->text->font() : m_parts->box.font());
    const qsizetype width = qMin(m_parts->available.width() / 2, 500);
    const qsizetype lines = m_parts->available.height() / qMax(1, metrics.lineSpacing()) + 1;
    return qMax<qsizetype>(1, width) * lines;
}

void ShowMessage(const QString& text) {
    ShowOkBox(QMessageBox::NoIcon, text);
}

bool ConfirmYesNo(const QString& text) {
    GameBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                mainForm());
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    execCentred(box);
    return box.clickedButton() == yes;
}
