// The general error report: every event handler runs inside guarded(), nothing escapes to Qt.
#pragma once

#include <QString>
#include <functional>

// The text the error box shows for a failure message: a full stop is added when the last
// character sorts after '.' ("Stream write error" -> "Stream write error.",
// "'x' is not a valid integer value" -> "... value.", "ends with ." stays as it is).
QString errorReportText(const QString& message);

// A failure message cut to at most limit characters and an ellipsis, when it is longer. In a
// message of one of the game's rules ("'%s' is not a valid integer value", "Cannot open
// file %s", "Cannot create file %s") only the inserted text is cut, so the rule stays whole;
// any other message keeps its start.
QString shortenedErrorText(const QString& message, qsizetype limit);

// How many characters of the box's font a screen can show: as many lines as the primary
// screen is high, each as wide as the screen. A failure message longer than that is shown cut.
qsizetype errorReportLimit();

// Shows the error box: caption the application title, an error icon, one "OK" button, the
// text errorReportText(shortenedErrorText(message, errorReportLimit())), application-modal,
// centred on the screen. So a 1 MB rejected score shows as its start, an ellipsis and the
// rule, at once, instead of a box laid out around the whole text.
void ShowErrorReport(const QString& message);

// Runs a handler. A ToolkitError or any other exception stops the handler where it was thrown
// (what it changed before stays changed), is shown by ShowErrorReport, and the program goes
// on. Returns false when the handler failed.
bool guarded(const std::function<void()>& handler);
