// The game fixture: a private folder, the two windows, board pictures and input helpers.
#include "common/gamefixture.h"

#include "game/traillist.h"
#include "records/recordtable.h"
#include "records/tform2.h"
#include "support/cp1251.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
struct LetterColor {
    char letter;
    TColor color;
};
// Searched both ways, by colour in cellletter and by letter in lettercolor, so each letter and
// each colour may stand here only once or a painted board would not read back as written.
constexpr LetterColor kLetters[] = {
    {'.', clSilver}, {'H', clLime}, {'G', clGreen}, {'Y', clYellow},
    {'T', clTeal},   {'F', clBlue}, {'P', clRed},
};
} // namespace

char cellletter(TColor color) {
    for (const auto& lc : kLetters)
        if (lc.color == color)
            return lc.letter;
    return '?';
}

TColor lettercolor(char letter) {
    for (const auto& lc : kLetters)
        if (lc.letter == letter)
            return lc.color;
    // White has no entry in the table, so a cell painted from an unknown letter reads back as '?'.
    return clWhite;
}

QByteArray recordsfile(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encodeCp1251(line) + "\r\n";
    return bytes;
}

QByteArray defaultrecordsfile() {
    QFile file(QStringLiteral(VELMORA_FIXTURES "/players.dat"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the default records file %s", qPrintable(file.fileName()));
    return file.readAll();
}

GameFixture::GameFixture(const QByteArray* fileBytes) : m_previousDir(QDir::currentPath()) {
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QDir::setCurrent(m_dir.path());
    // A null pointer leaves the folder without players.dat, while a pointer to an empty array
    // creates an empty file.
    if (fileBytes) {
        QFile f(m_dir.filePath(QStringLiteral("players.dat")));
        if (f.open(QIODevice::WriteOnly))
            f.write(*fileBytes);
    }
    // Made here and not in create(), so that a test can queue answers before the start-up boxes
    // open.
    m_answerer = std::make_unique<ModalAnswerer>();
}

GameFixture::~GameFixture() {
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
    // The answerer outlives both windows, and the folder is left before m_dir, destroyed after
    // this body, removes it.
    m_answerer.reset();
    QDir::setCurrent(m_previousDir);
}

void GameFixture::create(quint32 seed) {
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form1->show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1))
        qWarning("main window did not become active");
    // Seeded last, so random numbers drawn during start-up do not shift the sequence a test sees.
    Form1->seedrandom(seed);
}

QByteArray GameFixture::filebytes() const {
    QFile f(m_dir.filePath(QStringLiteral("players.dat")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The split leaves an empty piece after the final CR LF: "a\r\nb\r\n" gives a, b and "", and the
// last is dropped. A missing file gives an empty list.
QStringList GameFixture::filelines() const {
    QStringList lines = decodeCp1251(filebytes()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList GameFixture::board() const {
    QStringList rows;
    for (int r = 0; r < 20; ++r) {
        QString row;
        for (int c = 0; c < 25; ++c)
            row += QLatin1Char(cellletter(Form1->probecell(20 * c, 20 * r)));
        rows << row;
    }
    return rows;
}

void GameFixture::paintboard(const QStringList& rows) {
    Form1->beginplay();
    for (int r = 0; r < 20 && r < rows.size(); ++r) {
        const QByteArray row = rows[r].toLatin1();
        for (int c = 0; c < 25 && c < row.size(); ++c) {
            // Left as beginplay() made it, just like cells beyond a short row or a missing row.
            if (row[c] == '.')
                continue;
            Form1->setbrush(lettercolor(row[c]));
            Form1->paintcell(20 * c, 20 * r);
        }
    }
}

// Needs at least one cell, since front() and back() have no meaning on an empty list.
void GameFixture::settrail(const QList<QPoint>& cells) {
    Form1->ListBox1.reset(cells.front().x(), cells.front().y());
    for (qsizetype i = 1; i < cells.size(); ++i)
        Form1->ListBox1.append(cells[i].x(), cells[i].y());
    Form1->headx = cells.back().x();
    Form1->heady = cells.back().y();
}

QList<QPoint> GameFixture::trail() const {
    QList<QPoint> cells;
    const TrailList& list = Form1->ListBox1;
    // Coordinates are x, y pairs from item 1 on: five items give the cells (1, 2) and (3, 4).
    for (int i = 1; i + 1 < list.count(); i += 2)
        cells << QPoint(list.item(i).toInt(), list.item(i + 1).toInt());
    return cells;
}

void GameFixture::key(int qtKey, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    // With no focus, or focus in another window, the key goes to the main window itself.
    if (!target || !(target == Form1 || Form1->isAncestorOf(target)))
        target = Form1;
    QTest::keyClick(target, static_cast<Qt::Key>(qtKey), modifiers);
}

void GameFixture::click(QWidget* widget, Qt::MouseButton button) {
    const QPoint centre = widget->rect().center();
    QTest::mousePress(widget, button, Qt::NoModifier, centre);
    QTest::mouseRelease(widget, button, Qt::NoModifier, centre);
}
