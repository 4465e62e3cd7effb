#pragma once

#include "import/CsvReader.h"

#include <QList>
#include <QString>

class StoreDb;

// The import done the plain way, for comparison only: every new ID from a walk of its whole
// column, every statement prepared anew, every write its own commit.
namespace NaiveImport {

void Run(StoreDb& store, const QString& reportDate, const QList<CsvReader::Row>& records);

} // namespace NaiveImport
