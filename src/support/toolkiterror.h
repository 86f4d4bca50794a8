// The one failure type of the game: a text for the error report, thrown by the toolkit layer.
#pragma once

#include <QString>
#include <exception>

// Carries the exact text the error report shows ("Cannot open file players.dat", ...).
// Thrown by the integer parse and the text lists; caught only by the error-report guard
// (errorreport.h), never by the game's own code.
class ToolkitError : public std::exception {
public:
    explicit ToolkitError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
