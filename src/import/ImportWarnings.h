#pragma once

#include <QList>
#include <QString>

class StoreDb;

// What to ask before an import: whether the same file went in before, and whether the report is
// older than the newest one in the store (its rewards would replace the newer figures).
namespace ImportWarnings {

struct Warning {
    enum class Kind { SameFile, OlderDate } What = Kind::SameFile;
    QString Text; // a Yes/No question
};

// Throws StoreError.
QList<Warning> Find(StoreDb& store, const QString& fileHash, const QString& reportDate);
QString Title();

} // namespace ImportWarnings
