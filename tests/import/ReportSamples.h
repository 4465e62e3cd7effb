#pragma once

#include "import/CsvReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class StoreDb;

// Report records for import tests: one program with every figure 0, changed where a case says.
namespace ReportSamples {

QStringList Record(std::initializer_list<std::pair<int, QString>> changes = {});
// Rows as the reader gives them, the first on line 2 under the header.
QList<CsvReader::Row> Rows(const QList<QStringList>& records);
// The report file text: the header line and the records, quoted, CR LF.
QString FileText(const QList<QStringList>& records);
// Every row of the query as "a|b|c", rows joined by ";"; a Null reads as "<null>".
QString Query(StoreDb& store, const QString& sql);
// The whole store as text: its schema, then every row of every table but the skipped ones.
QString Dump(StoreDb& store, const QStringList& skippedTables = {});
// What an import leaves: the store as Dump gives it, the import log's rows without what tells the
// callers apart (times, the file's name, the origin), the undo records byte for byte.
QString ImportedStore(StoreDb& store);

} // namespace ReportSamples
