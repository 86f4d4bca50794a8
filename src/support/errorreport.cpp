// The error box shown for a failed handler, and the guard every handler runs in.
#include "support/errorreport.h"

#include "support/messagebox.h"
#include "support/toolkiterror.h"

#include <exception>

QString errorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorReport(const QString& message) {
    ShowOkBox(QMessageBox::Critical, errorReportText(message));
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
