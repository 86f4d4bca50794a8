// velmora_bare: the bare Qt 6 Widgets program the start-up script sets beside the games.
//
//   velmora_bare [--repaint | --repaint-now | --direct | --label]
//
// A 507 x 469 window titled "Bare Qt 6" with a 20 ms precise timer and nothing else. With
// --repaint each tick also changes one 20 x 20 cell and asks for it with update(), Qt's usual
// deferred repaint; with --repaint-now it paints the cell at once with repaint(); with
// --direct it paints the cell straight into the window's backing store and flushes it. With
// --label the window also shows one line of text in a label, in Qt's default font: what any
// window that draws text adds to the bare one at start-up and in memory.
#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>

namespace {

enum class Mode { Idle, Update, RepaintNow, Direct, Label };

class Board : public QWidget {
public:
    explicit Board(Mode mode) : m_mode(mode) {
        setWindowTitle(QStringLiteral("Bare Qt 6"));
        setFixedSize(507, 469);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(20);
        if (mode == Mode::Label) {
            auto* label = new QLabel(QStringLiteral("Старт"), this);
            label->move(8, 0);
            label->adjustSize();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::lightGray);
        painter.fillRect(cell().intersected(event->rect()), m_lit ? Qt::green : Qt::blue);
    }

private:
    QRect cell() const { return QRect(4 + 20 * (m_step % 25), 36, 20, 20); }

    void tick() {
        if (m_mode == Mode::Idle || m_mode == Mode::Label)
            return;
        const QRect old = cell();
        ++m_step;
        m_lit = !m_lit;
        const QRegion changed = QRegion(old) | cell();
        QBackingStore* store = backingStore();
        const bool ready =
            windowHandle() && windowHandle()->isExposed() && store && store->size() == size();
        if (m_mode == Mode::Update || (m_mode == Mode::Direct && !ready)) {
            update(changed);
        } else if (m_mode == Mode::RepaintNow) {
            repaint(changed);
        } else {
            store->beginPaint(changed);
            {
                QPainter painter(store->paintDevice());
                painter.fillRect(old, Qt::lightGray);
                painter.fillRect(cell(), m_lit ? Qt::green : Qt::blue);
            }
            store->endPaint();
            store->flush(changed, windowHandle());
        }
    }

    Mode m_mode;
    QTimer m_timer;
    int m_step = 0;
    bool m_lit = false;
};

} // namespace

int main(int argc, char** argv) {
    Mode mode = Mode::Idle;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repaint") == 0)
            mode = Mode::Update;
        else if (std::strcmp(argv[i], "--repaint-now") == 0)
            mode = Mode::RepaintNow;
        else if (std::strcmp(argv[i], "--direct") == 0)
            mode = Mode::Direct;
        else if (std::strcmp(argv[i], "--label") == 0)
            mode = Mode::Label;
    }
    QApplication app(argc, argv);
    Board board(mode);
    board.show();
    return QApplication::exec();
}
