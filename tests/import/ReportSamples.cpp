#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "store/StoreDb.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ReportSamples {

QStringList Record(std::initializer_list<std::pair<int, QString>> changes) {
    QStringList cells{
        QStringLiteral("s1"),           QStringLiteral("広告主一"),
        QStringLiteral("カテゴリA"),    QStringLiteral("p1"),
        QStringLiteral("プログラム一"), QStringLiteral("https://example.com/p1"),
        QStringLiteral("2005/01/01"),   QString(),
        QStringLiteral("説明文"),       QStringLiteral("2005/01/02"),
    };
    for (int column = A8ReportFormat::FirstFigureColumn; column < A8ReportFormat::ClickRate; ++column)
        cells.append(QStringLiteral("0"));
    cells.append(QStringLiteral("0.00"));
    cells.append(QStringLiteral("契約中"));
    for (const auto& [column, value] : changes)
        cells[column - 1] = value;
    return cells;
}

QList<CsvReader::Row> Rows(const QList<QStringList>& records) {
    QList<CsvReader::Row> rows;
    int line = 2;
    for (const QStringList& cells : records)
        rows.append({cells, line++});
    return rows;
}

QString FileText(const QList<QStringList>& records) {
    QString text = A8ReportFormat::HeaderText() + QStringLiteral("\r\n");
    for (const QStringList& cells : records) {
        QStringList quoted;
        for (QString cell : cells)
            quoted.append(u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"');
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

QString Query(StoreDb& store, const QString& sql) {
    QSqlQuery query = store.Run(sql);
    QStringList rows;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
        rows.append(fields.join(u'|'));
    }
    return rows.join(u';');
}

} // namespace ReportSamples
