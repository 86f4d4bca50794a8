// Windows-1251, the 8-bit code page of every stored text, to and from Qt's Unicode strings.
#pragma once

#include <QByteArray>
#include <QString>

// Every one of the 256 bytes decodes to one character (0x98, unassigned in the code page,
// decodes to U+0098), and encoding that text gives back the very same bytes.
QString decodeCp1251(const QByteArray& bytes);

// A character the code page cannot hold is written as '?' (a surrogate pair, one character
// outside the Basic Multilingual Plane, becomes a single '?').
QByteArray encodeCp1251(const QString& text);

// True when every character of text survives encodeCp1251 unchanged.
bool fitsCp1251(const QString& text);
