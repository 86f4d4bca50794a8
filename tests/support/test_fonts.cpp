// The windows' faces, read as the game reads them: the font configuration started on its own
// thread before the application exists.
#include "support/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QtTest>

class TestFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bundledFaceAfterPrefetch_data();
    void bundledFaceAfterPrefetch();
};

void TestFonts::bundledFaceAfterPrefetch_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::newRow("default: MS Sans Serif") << defaultFont() << "MS Sans Serif" << false;
    QTest::newRow("bold counters: Tahoma Bold") << boldFont() << "Tahoma" << true;
    QTest::newRow("start label: Liberation Sans Bold")
        << startLabelFont() << "Liberation Sans" << true;
    QTest::newRow("records link: EB Garamond") << linkFont() << "EB Garamond" << false;
}

// The face Qt actually matches is the file's, not a stand-in: a configuration read on the other
// thread and handed over wrongly would leave Qt with the system's faces only.
void TestFonts::bundledFaceAfterPrefetch() {
    QFETCH(QFont, font);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    const QFontInfo info(font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.bold(), bold);
}

int main(int argc, char** argv) {
    // As the game does it: first thing, before Qt is started.
    prefetchFonts();
    prefetchFonts(); // a second call starts nothing more
    QApplication app(argc, argv);
    TestFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fonts.moc"
