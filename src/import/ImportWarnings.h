#pragma once

#include "import/ImportLog.h"

#include <QList>
#include <QString>
#include <optional>

class StoreDb;

// What to ask before an import: whether the same file went in before, and whether the report is
// older than the newest one in the store (its rewards would replace the newer figures).
namespace ImportWarnings {

struct Warning {
    enum class Kind { SameFile, OlderDate } What = Kind::SameFile;
    QString Text; // a Yes/No question
};

// What the log says of a report before it is imported, and the warnings that follow from it.
struct Facts {
    std::optional<ImportLog::Entry> SameFile; // the latest import, not undone, of these bytes
    QString NewestDate;                       // the newest report date in the store, or empty
    QList<Warning> Warnings;
};

// Throws StoreError.
Facts Check(StoreDb& store, const QString& fileHash, const QString& reportDate);
QList<Warning> Find(StoreDb& store, const QString& fileHash, const QString& reportDate);
QString Title();

} // namespace ImportWarnings
