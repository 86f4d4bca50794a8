// The record table's layout: the file name, the default table and the line of each record.
#pragma once

#include <QString>
#include <QStringList>

// The records file, opened by this relative name, so it lies in the working directory.
QString recordsfilename(); // "players.dat"

constexpr int RecordTableLines = 33; // eleven records of label, score and holder
constexpr int NoPoisonScoreLine = 31;

// The table the game starts with and creates the file from: records "1" .. "10" and "нет",
// each with the score "0" and the holder "неизвестен".
QStringList defaultrecordtable();

// The score line of the record for a game: 3v - 2 with poison every v moves (v is brought
// within 1 .. 10 first), line 31 without poison. The holder's name is on the next line.
int recordscoreline(bool poisonMode, int period);

// A table that ends before the given line is completed up to it from the default table, so a
// record written to that line is kept; a table that has the line is left as it is (a short
// file keeps its length when its record lies within it). line is 0 .. 32.
void completerecordtable(QStringList& table, int line);

// A holder's name as it is stored: one line of Windows-1251 text. Line breaks (CR, LF, the
// Unicode line and paragraph separators) become spaces; characters the code page lacks '?'.
QString recordholdername(const QString& typed);
