// Default record table, record line numbers and the stored form of a holder's name.
#include "records/recordtable.h"

#include "support/cp1251.h"

// Lays records out as flat triples of label, score and holder, so a record is found by line
// arithmetic, and short tables are filled from the defaults at the same positions.
QString recordsfilename() {
    return QStringLiteral("players.dat");
}

QStringList defaultrecordtable() {
    QStringList table;
    for (int k = 1; k <= 11; ++k) {
        table << (k <= 10 ? QString::number(k) : QStringLiteral("нет")) << QStringLiteral("0")
              << QStringLiteral("неизвестен");
    }
    return table;
}

int recordscoreline(bool poisonMode, int period) {
    if (!poisonMode)
        return NoPoisonScoreLine;
    return 3 * qBound(1, period, 10) - 2;
}

void completerecordtable(QStringList& table, int line) {
    const QStringList defaults = defaultrecordtable();
    for (qsizetype i = table.size(); i <= line && i < RecordTableLines; ++i)
        table << defaults[i];
}

QString recordholdername(const QString& typed) {
    QString name = typed;
    for (QChar& ch : name) {
        const char16_t u = ch.unicode();
        // A line break kept in a name would shift the lines of later records.
        if (u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029)
            ch = QLatin1Char(' ');
    }
    return decodeCp1251(encodeCp1251(name));
}
