// A real main window and winner dialog in a private working folder, with board helpers.
#pragma once

#include "app/tform1.h"
#include "common/modalanswerer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Cell letters for board pictures, one letter a cell, 25 letters a row, 20 rows:
//   '.' silver (empty)  'H' lime (head)  'G' green (body)  'Y' yellow  'T' teal
//   'F' blue (food)     'P' red (poison)  '?' anything else at a centre
char cellletter(TColor color);
TColor lettercolor(char letter);

// The bytes of the default records file (33 lines, CR LF, Windows-1251):
// tests/fixtures/players.dat, which records/test_fixture checks against the game's own default
// table.
QByteArray defaultrecordsfile();
// The bytes of a records file holding the given lines, each followed by CR LF. Written out
// here rather than with TextList::toBytes, so that the tests of saving do not check the game's
// writer against itself.
QByteArray recordsfile(const QStringList& lines);

class GameFixture {
public:
    // Changes into a new empty folder. With fileBytes set, players.dat holds them before the
    // window is created; otherwise the start-up question comes and answer() must be queued.
    explicit GameFixture(const QByteArray* fileBytes = nullptr);
    ~GameFixture();

    // Creates Form1 and Form2 (the start-up boxes go to answerer), shows and activates the
    // main window, and seeds the random generator with seed.
    void create(quint32 seed = 12345);

    TForm1& form() { return *Form1; }
    ModalAnswerer& answerer() { return *m_answerer; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QByteArray filebytes() const;  // players.dat as it is now (empty when missing)
    QStringList filelines() const; // players.dat split into its CR LF lines

    // The whole board as 20 rows of 25 letters (see cellletter).
    QStringList board() const;
    // Paints every cell with the colour of its letter (rows of 25 letters, missing rows '.').
    void paintboard(const QStringList& rows);
    // Sets the snake: the trail list from cells (oldest first), head fields from the last.
    void settrail(const QList<QPoint>& cells);
    QList<QPoint> trail() const;

    // Key press and release to whatever has the focus in the main window (the key preview
    // sees it first, as in the running game).
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A left click on a label: press and release at its centre.
    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<ModalAnswerer> m_answerer;
};
