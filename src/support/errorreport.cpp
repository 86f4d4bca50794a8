// The error box shown for a failed handler, and the guard every handler runs in.
#include "support/errorreport.h"

#include "support/messagebox.h"
#include "support/toolkiterror.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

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

qsizetype errorReportLimit() {
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1920, 1080);
    const qsizetype perLine = area.width() / qMax(1, metrics.averageCharWidth());
    const qsizetype lines = area.height() / qMax(1, metrics.lineSpacing());
    return qMax<qsizetype>(80, perLine * lines);
}

void ShowErrorReport(const QString& message) {
    ShowOkBox(QMessageBox::Critical,
              errorReportText(shortenedErrorText(message, errorReportLimit())));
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
