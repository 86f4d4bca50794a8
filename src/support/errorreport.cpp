// The error box shown for a failed handler, and the guard every handler runs in.
#include "support/errorreport.h"

#include "desktop/desktop.h"
#include "support/messagebox.h"
#include "support/toolkiterror.h"

#include <QMessageBox>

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

// errorReportLimit, measured on the given box.
qsizetype limitinbox(const QString& message, ReportBoxGauge& gauge) {
    const auto fits = [&](qsizetype limit) {
        return gauge.fits(errorReportText(shortenedErrorText(message, limit)));
    };
    // A longer message is never laid out whole.
    const qsizetype bound = gauge.mostCharacters();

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
    ReportBoxGauge gauge(QMessageBox::Critical);
    return limitinbox(message, gauge);
}

void ShowErrorReport(const QString& message) {
    QString text;
    {
        ReportBoxGauge gauge(QMessageBox::Critical);
        text = errorReportText(shortenedErrorText(message, limitinbox(message, gauge)));
    }
    ShowReportBox(QMessageBox::Critical, text);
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
