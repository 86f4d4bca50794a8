// The general error report: every event handler runs inside guarded(), nothing escapes to Qt.
#pragma once

#include <QString>
#include <functional>

// The text the error box shows for a failure message: a full stop is added when the last
// character sorts after '.' ("Stream write error" -> "Stream write error.",
// "'x' is not a valid integer value" -> "... value.", "ends with ." stays as it is).
QString errorReportText(const QString& message);

// Shows the error box: caption the application title, an error icon, one "OK" button, the
// text of errorReportText(message), application-modal, centred on the screen.
void ShowErrorReport(const QString& message);

// Runs a handler. A ToolkitError or any other exception stops the handler where it was thrown
// (what it changed before stays changed), is shown by ShowErrorReport, and the program goes
// on. Returns false when the handler failed.
bool guarded(const std::function<void()>& handler);
