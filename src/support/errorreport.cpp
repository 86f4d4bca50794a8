// The error box shown for a failed handler, and the guard every handler runs in.
#include "support/errorreport.h"

#include "desktop/desktop.h"
#include "support/messagebox.h"
#include "support/toolkiterror.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <exception>

QString errorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString shortenedErrorText(const QString& message, qsizetype limit) {
    if (message.size() <= limit)
        return message;
    const QChar ellipsis(0x2026);
    struct Rule {
        QString before;
        QString after;
    };
    static const Rule rules[] = {
        {QStringLiteral("'"), QStringLiteral("' is not a valid integer value")},
        {QStringLiteral("Cannot open file "), QString()},
        {QStringLiteral("Cannot create file "), QString()},
    };
    for (const Rule& rule : rules) {
        const qsizetype fixed = rule.before.size() + rule.after.size();
        if (message.size() < fixed || !message.startsWith(rule.before) ||
            !message.endsWith(rule.after))
            continue;
        const qsizetype keep = qMax<qsizetype>(0, limit - fixed);
        return rule.before + message.mid(rule.before.size(), keep) + ellipsis + rule.after;
    }
    return message.left(limit) + ellipsis;
}

namespace {

// Whether text, laid out in font and wrapped at the area's width (between words, or within a
// word wider than a line), takes no more than the area's height.
bool fitsarea(const QString& text, const QFont& font, const QSize& area) {
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator); // as the box's label breaks it
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    bool fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(area.width());
        height += line.height();
        if (height > area.height()) {
            fits = false;
            break;
        }
    }
    layout.endLayout();
    return fits;
}

// The room an error box has for its text on the primary screen, and the text's font. The box
// wraps a long text at half the screen's available width, at most 500 pixels (QMessageBox's
// own rule), less its icon and margins; it grows no taller than the screen less its button
// row and margins. They are measured on a box made as the error box is, never shown.
struct TextRoom {
    QFont font;
    QSize area;
};

TextRoom errorboxroom() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1920, 1080);
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QStringLiteral("x"));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFont font = label ? label->font() : box.font();
    const QSize text = label ? label->sizeHint() : QSize(0, QFontMetrics(font).height());
    const QSize chrome = box.sizeHint() - text;
    const int width = qMin(available.width() / 2, 500) - chrome.width();
    return {font, QSize(qMax(1, width), qMax(1, available.height() - chrome.height()))};
}

// The text with a zero-width space between the characters of each word wider than a line of
// the box (never inside a character: between graphemes), so that the box's label, which wraps
// between words only, breaks such a word at the box's edge instead of cutting it off there.
QString breakablewords(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        const bool space = text.at(start).isSpace();
        while (end < text.size() && text.at(end).isSpace() == space)
            ++end;
        const QString run = text.mid(start, end - start);
        if (space || metrics.horizontalAdvance(run) <= width) {
            out += run;
        } else {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
            qsizetype from = 0;
            for (qsizetype at = graphemes.toNextBoundary(); at > 0;
                 at = graphemes.toNextBoundary()) {
                if (from > 0)
                    out += QChar(0x200B);
                out += run.mid(from, at - from);
                from = at;
            }
        }
        start = end;
    }
    return out;
}

// errorReportLimit for the room measured already.
qsizetype limitinroom(const QString& message, const TextRoom& room) {
    const QFont& font = room.font;
    const QSize& area = room.area;
    const auto fits = [&](qsizetype limit) {
        return fitsarea(errorReportText(shortenedErrorText(message, limit)), font, area);
    };
    // No character that shows is narrower than a pixel, so no more characters than this fit;
    // a longer message is never laid out whole.
    const qsizetype lines = area.height() / qMax(1, QFontMetrics(font).lineSpacing()) + 1;
    const qsizetype bound = qsizetype(qMax(1, area.width())) * lines;

    // Limits that double until the report no longer fits, then halving between the last
    // that fits and the first that does not: the layouts stay within about twice a boxful.
    qsizetype fitting = 0;
    qsizetype failing = -1;
    for (qsizetype limit = 256;; limit *= 2) {
        const qsizetype tried = qMin(limit, qMin(message.size(), bound));
        if (!fits(tried)) {
            failing = tried;
            break;
        }
        fitting = tried;
        if (tried == message.size() || tried == bound)
            return tried;
    }
    while (failing - fitting > 1) {
        const qsizetype middle = fitting + (failing - fitting) / 2;
        if (fits(middle))
            fitting = middle;
        else
            failing = middle;
    }
    return fitting;
}

} // namespace

qsizetype errorReportLimit(const QString& message) {
    return limitinroom(message, errorboxroom());
}

void ShowErrorReport(const QString& message) {
    const TextRoom room = errorboxroom();
    const QString text = errorReportText(shortenedErrorText(message, limitinroom(message, room)));
    ShowOkBox(QMessageBox::Critical, breakablewords(text, room.font, room.area.width()));
}

bool guarded(const std::function<void()>& handler) {
    QString failure;
    try {
        handler();
        return true;
    } catch (const ToolkitError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The box is shown outside the catch so that a failure inside it cannot escape either.
    try {
        ShowErrorReport(failure);
    } catch (...) {
    }
    return false;
}

namespace {
// The desktop layer's own handlers (window placement, states, focus) report a failure as every
// handler of the game does.
[[maybe_unused]] const bool desktopHandlersGuarded = [] {
    desktop::setHandlerGuard([](const std::function<void()>& handler) { guarded(handler); });
    return true;
}();
} // namespace
