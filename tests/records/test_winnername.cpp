// The winner's name as a player types or pastes it: the name field shows what the records file
// and the records panel then hold, byte for byte in Windows-1251.
#include "common/gamefixture.h"
#include "records/tform2.h"
#include "support/label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

enum class Entry { Typed, CtrlV, PasteSlot };

// Types text one character at a time, as a keyboard sends it: a character outside the Basic
// Multilingual Plane (an emoji) comes as one key press carrying both of its UTF-16 halves.
void typecharacters(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

void enter(QLineEdit* edit, Entry how, const QString& text) {
    edit->selectAll(); // what the player enters replaces the name shown
    switch (how) {
    case Entry::Typed:
        typecharacters(edit, text);
        break;
    case Entry::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Entry::PasteSlot:
        QGuiApplication::clipboard()->setText(text);
        edit->paste();
        break;
    }
}

// The default records file with the record of play without poison replaced; the holder's line
// is given as bytes, so that the expected file does not come from the game's own encoder.
QByteArray filewithnopoisonrecord(const QByteArray& score, const QByteArray& holder) {
    QList<QByteArray> lines = defaultrecordsfile().split('\n');
    lines.removeLast(); // the empty rest after the last CR LF
    lines[31] = score + '\r';
    lines[32] = holder + '\r';
    return lines.join('\n') + '\n';
}

} // namespace

class WinnerNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameSavedAsShown_data();
    void nameSavedAsShown();
};

void WinnerNameTest::nameSavedAsShown_data() {
    QTest::addColumn<int>("how");          // Entry
    QTest::addColumn<QString>("entered");  // what the player types or pastes
    QTest::addColumn<QString>("shown");    // what the field then shows
    QTest::addColumn<QByteArray>("bytes"); // the holder's line in players.dat

    QByteArray alphabetBytes;
    QString alphabet;
    // А..Я, а..я with Ё after Е and ё after е, as the alphabet goes; their bytes by arithmetic.
    for (int upper = 0; upper < 2; ++upper) {
        const int base = upper == 0 ? 0xC0 : 0xE0;
        for (int i = 0; i < 32; ++i) {
            alphabet += QChar((upper == 0 ? 0x0410 : 0x0430) + i);
            alphabetBytes += char(base + i);
            if (i == 5) {
                alphabet += QChar(upper == 0 ? 0x0401 : 0x0451);
                alphabetBytes += char(upper == 0 ? 0xA8 : 0xB8);
            }
        }
    }

    struct Row {
        const char* what;
        QString entered;
        QString shown;
        QByteArray bytes;
        bool typable; // a line break cannot be typed: Enter confirms the dialog
    };
    const QList<Row> rows = {
        {"Russian name", QStringLiteral("Вася"), QStringLiteral("Вася"),
         QByteArray::fromHex("c2e0f1ff"), true},
        {"the whole Russian alphabet", alphabet, alphabet, alphabetBytes, true},
        {"ё, Ё, hyphen and apostrophe", QStringLiteral("Пётр Ёлкин-д'Арк"),
         QStringLiteral("Пётр Ёлкин-д'Арк"),
         QByteArray::fromHex("cfb8f2f020a8ebeae8ed2de427c0f0ea"), true},
        {"the code page's punctuation", QStringLiteral("№1 «Ас» — €…"),
         QStringLiteral("№1 «Ас» — €…"), QByteArray::fromHex("b93120abc0f1bb2097208885"), true},
        {"Ukrainian and Belarusian letters", QStringLiteral("ЇїЄєҐґЎўІі"),
         QStringLiteral("ЇїЄєҐґЎўІі"), QByteArray::fromHex("afbfaabaa5b4a1a2b2b3"), true},
        {"question mark is a name's own", QStringLiteral("Кто?"), QStringLiteral("Кто?"),
         QByteArray::fromHex("caf2ee3f"), true},
        {"Chinese, emoji and é are not taken", QStringLiteral("中文😀é"), QString(), QByteArray(),
         true},
        {"Russian kept, the rest left out", QStringLiteral("Ян中😀é-2"), QStringLiteral("Ян-2"),
         QByteArray::fromHex("dfed2d32"), true},
        {"combining accent left out", QStringLiteral("Зое") + QChar(0x0301), QStringLiteral("Зое"),
         QByteArray::fromHex("c7eee5"), true},
        {"Greek left out", QStringLiteral("Αλφα Оля"), QStringLiteral(" Оля"),
         QByteArray::fromHex("20ceebff"), true},
        {"line break becomes a space", QStringLiteral("Иван\nПетров"),
         QStringLiteral("Иван Петров"), QByteArray::fromHex("c8e2e0ed20cfe5f2f0eee2"), false},
        {"CR LF becomes two spaces", QStringLiteral("Иван\r\n"), QStringLiteral("Иван  "),
         QByteArray::fromHex("c8e2e0ed2020"), false},
    };
    const QList<std::pair<Entry, const char*>> ways = {{Entry::Typed, "typed"},
                                                       {Entry::CtrlV, "pasted with Ctrl+V"},
                                                       {Entry::PasteSlot, "paste()"}};
    for (const Row& row : rows) {
        for (const auto& [how, way] : ways) {
            if (how == Entry::Typed && !row.typable)
                continue;
            QTest::addRow("%s, %s", row.what, way)
                << int(how) << row.entered << row.shown << row.bytes;
        }
    }
}

void WinnerNameTest::nameSavedAsShown() {
    QFETCH(int, how);
    QFETCH(QString, entered);
    QFETCH(QString, shown);
    QFETCH(QByteArray, bytes);
    const QByteArray file = defaultrecordsfile();
    GameFixture game(&file);
    game.create();
    TForm1& f = game.form();
    f.CheckBox1->setChecked(false);
    f.CheckBox1Click();

    QString inField = QStringLiteral("(the dialog did not open)");
    game.answerer().act([&](QWidget* box) {
        if (box != Form2)
            return;
        if (!QTest::qWaitFor([] { return QApplication::activeWindow() == Form2; }))
            qWarning("the winner dialog did not become active");
        enter(Form2->Edit1, Entry(how), entered);
        inField = Form2->Edit1->text();
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
    });
    game.key(Qt::Key_Return);
    f.Label2->setText(QStringLiteral("7"));
    game.key(Qt::Key_Escape); // a new record: the winner dialog opens
    QCOMPARE(inField, shown);
    QCOMPARE(f.Label7->text(), shown);
    QCOMPARE(game.filebytes(), filewithnopoisonrecord("7", bytes));

    game.key(Qt::Key_H);
    QVERIFY(f.Memo2->isVisible());
    QCOMPARE(f.Memo2->toPlainText().split(QLatin1Char('\n')).value(13),
             QStringLiteral("нет  /  7  /  ") + shown);
}

QTEST_MAIN(WinnerNameTest)
#include "test_winnername.moc"
