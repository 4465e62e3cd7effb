/*
 * Builds report records and text for the import tests and turns store contents into strings that
 * can be compared. Record gives one row of cells, which Rows numbers for the importer or FileText
 * writes out as CSV for the reader. Query is the base of the store side: Dump calls it for the
 * schema and the tables, and ImportedStore adds chosen log columns to a dump.
 */
#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "store/StoreDb.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ReportSamples {

// Changes are keyed by column number counted from 1, as in A8ReportFormat, and must lie within the
// record. If a column is given twice, the later value stays.
QStringList Record(std::initializer_list<std::pair<int, QString>> changes) {
    // Columns 1 to 10. The end date, column 8, is a null string by default.
    QStringList cells{
        QStringLiteral("s1"),           QStringLiteral("広告主一"),
        QStringLiteral("カテゴリA"),    QStringLiteral("p1"),
        QStringLiteral("プログラム一"), QStringLiteral("https://example.com/p1"),
        QStringLiteral("2005/01/01"),   QString(),
        QStringLiteral("説明文"),       QStringLiteral("2005/01/02"),
    };
    // Appends by position, so the figures must follow directly on the ten cells above.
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
        // The cell is a copy because replace changes it in place. say "hi" is written as "say
        // ""hi""".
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
        // NULL gets a visible mark, as toString would turn it into the same empty text as an empty
        // string.
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
        rows.append(fields.join(u'|'));
    }
    return rows.join(u';');
}

// Skipped tables lose their rows but not their definitions, which are part of the schema text.
QString Dump(StoreDb& store, const QStringList& skippedTables) {
    QString text = Query(store, QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY name"));
    QSqlQuery tables =
        store.Run(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        if (skippedTables.contains(table))
            continue;
        QSqlQuery columns = store.Run(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?)"), {table});
        columns.next();
        // Sorting by the column positions, such as 1,2,3, makes the text independent of the order
        // in which rows were inserted.
        QStringList order;
        for (int i = 1; i <= columns.value(0).toInt(); ++i)
            order.append(QString::number(i));
        // Passing both values to one arg call keeps a %1 or %2 inside stored text from being
        // replaced.
        text += QStringLiteral("\n%1: %2")
                    .arg(table,
                         Query(store,
                               QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(u','))));
    }
    return text;
}

// TImportLog is skipped in the dump and read here by named columns, so its other columns do not
// affect a comparison. hex shows the binary UndoData byte by byte.
QString ImportedStore(StoreDb& store) {
    // Logins and the store's own key are not the import's.
    return Dump(store,
                {QStringLiteral("TImportLog"), QStringLiteral("TFetchLog"), QStringLiteral("TAfiliateIDPass"),
                 QStringLiteral("LoginPassword"), QStringLiteral("TStoreKeyMaster")}) +
           QStringLiteral("\nlog: ") +
           Query(store, QStringLiteral("SELECT ImportID, ReportDate, FileHash, RecordsRead, ProgramsAdded, "
                                       "ActionsAdded, RewardsWritten, Undone, hex(UndoData) FROM TImportLog "
                                       "ORDER BY ImportID"));
}

} // namespace ReportSamples
