// The game's own caption bar and border, drawn where Qt's title bar is turned off.
#include "desktop/caption.h"

#include "desktop/guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace desktop {
namespace {

constexpr QSize kButtonSize(16, 14);

// A bold face for the title: the window's own when its family has a bold style (a bitmap face
// such as MS Sans Serif has none and stays regular when asked for bold), otherwise the system's
// title face, at the window font's size.
QFont titleFont(const QWidget* window) {
    QFont font = window->font();
    font.setBold(true);
    const QString family = QFontInfo(window->font()).family();
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold)
            return font;
    }
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    if (window->font().pixelSize() > 0)
        title.setPixelSize(window->font().pixelSize());
    else
        title.setPointSizeF(window->font().pointSizeF());
    return title;
}

// The caption bar: the window's title on the active caption colour; a drag on it moves the
// window.
// It keeps itself across the top of the window, and the border round the whole window, as
// the window's size changes (a message box sizes itself when shown).
class CaptionBar : public QWidget {
public:
    CaptionBar(QWidget* window, QFrame* border, CaptionButtons buttons, const QMargins& frame)
        : QWidget(window), m_border(border), m_frame(frame) {
        setObjectName(QStringLiteral("desktopCaption"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (buttons & CaptionButton::Minimise) {
            addButton(QStyle::SP_TitleBarMinButton, QStringLiteral("minimise"),
                      QStringLiteral("Свернуть"), [this] {
                          if (QWindow* handle = this->window()->windowHandle())
                              handle->showMinimized();
                      });
        }
        if (buttons & CaptionButton::Close)
            addButton(QStyle::SP_TitleBarCloseButton, QStringLiteral("close"),
                      QStringLiteral("Закрыть"), [this] { this->window()->close(); });
        window->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A message box sizes itself anew at each layout request too.
        if (watched == parentWidget() && parentWidget()->layout() && !m_sizing &&
            (event->type() == QEvent::Show ||
             (event->type() == QEvent::LayoutRequest && parentWidget()->isVisible())))
            return showframed(event);
        if (watched == parentWidget()) {
            switch (event->type()) {
            case QEvent::Resize:
                place();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::ActivationChange:
            case QEvent::FontChange:
                update();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool active = window()->isActiveWindow();
        const QPalette& pal = palette();
        painter.fillRect(rect(), active ? pal.color(QPalette::Active, QPalette::Highlight)
                                        : pal.color(QPalette::Inactive, QPalette::Dark));
        painter.setPen(active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                              : pal.color(QPalette::Inactive, QPalette::Light));
        painter.setFont(titleFont(window()));
        const int right = 4 + int(m_buttons.size()) * (kButtonSize.width() + 2);
        painter.drawText(rect().adjusted(4, 0, -right, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         window()->windowTitle());
    }

    // A press alone moves nothing: the move is asked for once the pointer has gone the drag
    // distance with the button held, as a player drags. A move asked for at the press itself made
    // a mere click a move too: the compositor took the pointer and the keyboard for it (mutter,
    // while the button was still down), or got the request with the serial of the click's
    // release, once the press reached the caption only after the release had been read.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->globalPosition();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
            return;
        if ((event->globalPosition() - *m_pressedAt).manhattanLength() <
            QApplication::startDragDistance())
            return;
        m_pressedAt.reset();
        runGuarded([this, event] {
            QWindow* handle = window()->windowHandle();
            if (!handle || !handle->startSystemMove())
                return;
            // The compositor takes the pointer for the move and keeps the button's release:
            // the press ends here, so that the window's next press starts afresh (the
            // widget that had this one would otherwise keep the mouse).
            QMouseEvent release(QEvent::MouseButtonRelease, event->position(),
                                event->scenePosition(), event->globalPosition(), Qt::LeftButton,
                                Qt::NoButton, event->modifiers());
            QCoreApplication::sendEvent(handle, &release);
        });
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_pressedAt.reset();
    }

private:
    // A window with a layout that sizes itself when shown (a message box wraps its text at a
    // width of its own choosing) does so without the caption and the border, and grows by them
    // afterwards: its client area is the one it has on X11, where the window manager's frame
    // is outside it. The window's own show handler runs here, inside the caption's filter.
    bool showframed(QEvent* event) {
        QWidget* w = parentWidget();
        m_sizing = true;
        const QMargins own = w->contentsMargins() - m_frame;
        w->setContentsMargins(own);
        static_cast<QObject*>(w)->event(event);
        const QSize client = w->size();
        w->setContentsMargins(own + m_frame);
        const QSize framed = client.grownBy(m_frame);
        if (w->minimumSize() == w->maximumSize())
            w->setFixedSize(framed);
        else
            w->resize(framed);
        // The margins' own layout request: handled here, at the framed size.
        w->layout()->activate();
        QCoreApplication::removePostedEvents(w, QEvent::LayoutRequest);
        m_sizing = false;
        return true;
    }

    // A button named as a screen reader says it: in the game's language, as a Russian title
    // bar names its buttons.
    template <typename Action>
    void addButton(QStyle::StandardPixmap icon, const QString& name, const QString& accessibleName,
                   Action action) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setAccessibleName(accessibleName);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(style()->standardIcon(icon, nullptr, this));
        button->setIconSize(kButtonSize - QSize(4, 4));
        button->setFixedSize(kButtonSize);
        connect(button, &QToolButton::clicked, this, [action] { runGuarded(action); });
        m_buttons.append(button);
    }

    void place() {
        const QWidget* w = parentWidget();
        m_border->setGeometry(w->rect());
        setGeometry(kCaptionBorder, kCaptionBorder, w->width() - 2 * kCaptionBorder,
                    kCaptionHeight);
        // The buttons right to left in the order given: close at the right end.
        int x = width() - 2;
        for (qsizetype i = m_buttons.size() - 1; i >= 0; --i) {
            x -= kButtonSize.width();
            m_buttons[i]->move(x, (kCaptionHeight - kButtonSize.height()) / 2);
            x -= 2;
        }
        raise();
    }

    QFrame* m_border;
    QMargins m_frame;                   // the caption and the border round the client area
    bool m_sizing = false;              // the window sizes itself inside showframed
    std::optional<QPointF> m_pressedAt; // where a left press that may become a drag began
    QList<QToolButton*> m_buttons;
};

} // namespace

void drawCaption(QWidget* window, CaptionButtons buttons) {
    const QMargins frame = kCaptionFrame;
    // Qt drops the frameless hint from a window that also asks for title-bar buttons: the
    // caption draws its own.
    window->setWindowFlags(
        (window->windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                   Qt::WindowContextHelpButtonHint)) |
        Qt::FramelessWindowHint);
    if (window->layout()) {
        window->setContentsMargins(window->contentsMargins() + frame);
    } else {
        const QPoint offset(frame.left(), frame.top());
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(child->pos() + offset);
        const QSize grown = window->size().grownBy(frame);
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(grown);
        else
            window->resize(grown);
    }
    // The border: a raised panel over the whole window, below its controls, blind to the mouse.
    auto* border = new QFrame(window);
    border->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    border->lower();
    new CaptionBar(window, border, buttons, frame);
}

} // namespace desktop
