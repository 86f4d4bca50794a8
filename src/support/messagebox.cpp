// Plain, confirmation and error message boxes, application-modal, handed to the desktop layer.
#include "support/messagebox.h"

#include "desktop/desktop.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

#include <cmath>
#include <optional>
#include <utility>

namespace {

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

// A message box; an error box takes the size its text gives it (reportboxsize) instead of the
// one QMessageBox gives it by its own label.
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
// for that width. The frame round it is the desktop's.
QSize reportboxsize(QMessageBox* box, ReportText* text) {
    QSize available = desktop::roomAtOpening(box, desktop::WindowKind::Box).area.size();
    if (available.isEmpty())
        available = QSize(1024, 768);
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
}

// Makes a box application-modal; a box shows its text as it stands: a rejected record line
// such as "<b>5</b>" is not taken for markup.
void preparebox(GameBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
}

// Shows a box application-modal, handed to the desktop layer (centred, kept at its size, on
// Wayland with a caption whose close button answers as Esc does); returns when it is closed.
void execCentred(GameBox& box) {
    preparebox(box);
    // After the modality: QMessageBox sets its window flags anew there.
    desktop::manage(&box, desktop::WindowKind::Box);
    box.exec();
}

// An OK box's one button, its default and its escape.
void addokbutton(GameBox& box) {
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
}

} // namespace

void ShowOkBox(QMessageBox::Icon icon, const QString& text) {
    GameBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton,
                desktop::mainWindow());
    addokbutton(box);
    execCentred(box);
}

void ShowReportBox(QMessageBox::Icon icon, const QString& text) {
    GameBox box(icon, QApplication::applicationName(), text, QMessageBox::NoButton,
                desktop::mainWindow());
    addokbutton(box);
    box.usereporttext();
    execCentred(box);
}

struct ReportBoxGauge::Parts {
    explicit Parts(QMessageBox::Icon icon)
        : box(icon, QApplication::applicationName(), QString(), QMessageBox::NoButton,
              desktop::mainWindow()) {}
    GameBox box;
    ReportText* text = nullptr;
    desktop::Room room;
};

ReportBoxGauge::ReportBoxGauge(QMessageBox::Icon icon) : m_parts(std::make_unique<Parts>(icon)) {
    GameBox& box = m_parts->box;
    addokbutton(box);
    m_parts->text = box.usereporttext();
    preparebox(box);
    m_parts->room = desktop::roomAtOpening(&box, desktop::WindowKind::Box);
}

ReportBoxGauge::~ReportBoxGauge() = default;

QSize ReportBoxGauge::size(const QString& text) {
    if (!m_parts->text)
        return {};
    m_parts->text->setReportText(text);
    return reportboxsize(&m_parts->box, m_parts->text);
}

bool ReportBoxGauge::fits(const QString& text) {
    const QSize framed = size(text).grownBy(m_parts->room.frame);
    return framed.width() <= m_parts->room.area.width() &&
           framed.height() <= m_parts->room.area.height();
}

qsizetype ReportBoxGauge::mostCharacters() const {
    const QFontMetrics metrics(m_parts->text ? m_parts->text->font() : m_parts->box.font());
    const QSize available = m_parts->room.area.size();
    const qsizetype width = qMin(available.width() / 2, 500);
    const qsizetype lines = available.height() / qMax(1, metrics.lineSpacing()) + 1;
    return qMax<qsizetype>(1, width) * lines;
}

void ShowMessage(const QString& text) {
    ShowOkBox(QMessageBox::NoIcon, text);
}

bool ConfirmYesNo(const QString& text) {
    GameBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                desktop::mainWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    execCentred(box);
    return box.clickedButton() == yes;
}
