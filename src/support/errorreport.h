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

// The longest limit, in characters, for shortenedErrorText(message, limit) whose report (as
// errorReportText makes it) the error box shows with all of the box on one screen: measured by
// ReportBoxGauge on the box itself, with exactly the text it would show, laid out as it lays it
// out, with its icon, margins and button row, its Wayland caption and border or its X11 frame.
// message.size() when the whole report fits; 0 when not even the rule with an ellipsis fits.
// A message of more characters than ReportBoxGauge::mostCharacters() is never laid out whole:
// a 1 MB message costs layouts of about two boxfuls.
qsizetype errorReportLimit(const QString& message);

// Shows the error box (ShowReportBox): caption the application title, an error icon, one "OK"
// button, the text errorReportText(shortenedErrorText(message, errorReportLimit(message))),
// application-modal, centred on the screen. So a report that fits a screen is shown whole, and
// a 1 MB rejected score shows as its start, an ellipsis and the rule, at once, instead of a box
// laid out around the whole text. A word wider than a line of the box (a rejected text is often
// one) is broken at the box's edge; the box's text is the report's own characters, nothing
// added.
void ShowErrorReport(const QString& message);

// Runs a handler. A ToolkitError or any other exception stops the handler where it was thrown
// (what it changed before stays changed), is shown by ShowErrorReport, and the program goes
// on. Returns false when the handler failed.
bool guarded(const std::function<void()>& handler);
