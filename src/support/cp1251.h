// Windows-1251, the 8-bit code page of every stored text, to and from Qt's Unicode strings.
#pragma once

#include <QByteArray>
#include <QString>
#include <QValidator>

// Every one of the 256 bytes decodes to one character (0x98, unassigned in the code page,
// decodes to U+0098), and encoding that text gives back the very same bytes.
QString decodeCp1251(const QByteArray& bytes);

// A character the code page cannot hold is written as '?' (a surrogate pair, one character
// outside the Basic Multilingual Plane, becomes a single '?').
QByteArray encodeCp1251(const QString& text);

// True when every character of text survives encodeCp1251 unchanged.
bool fitsCp1251(const QString& text);

// Keeps a single-line edit's text to what one line of Windows-1251 holds, so that the text shown
// is the text stored: a typed character the code page lacks is not taken, and a pasted text
// keeps only the characters the code page holds (a surrogate pair, one character, goes whole);
// a line break (CR, LF, the Unicode line and paragraph separators) becomes a space, as a
// stored line has it. Every text is acceptable once so changed.
class Cp1251LineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
