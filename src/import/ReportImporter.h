#pragma once

#include "import/CsvReader.h"
#include "import/ReportRecords.h"

#include <QList>
#include <QString>
#include <functional>

class StoreDb;

// Writes the records of one A8 report into the store under its report date: advertisers,
// categories and programs when new (with each new program's description file), the day's
// figures, the periods and the rewards. The whole import is one transaction, committed at
// its end, so a crash or a kill leaves the store as it was before.
class ReportImporter {
public:
    using Progress = std::function<void(const QString& status)>;

    enum class Outcome {
        Completed,
        Stopped, // a record could not be imported; the records before it are committed
        Failed,  // the store refused a write; nothing of this import is kept
    };

    struct Result {
        Outcome Kind = Outcome::Completed;
        int Imported = 0; // records committed
        QString Message;  // for the user, when not completed
    };

    // Runs inside the import's transaction right before its commit, told how many records went
    // in; a StoreError that it throws takes the whole import back.
    using BeforeCommit = std::function<void(int imported)>;

    ReportImporter(StoreDb& store, QString programFolder);
    void SetBeforeCommit(BeforeCommit hook) { OnCommit = std::move(hook); }

    // reportDate is yyyy/mm/dd; the progress is told "[i / n] name" before each record. The
    // records are read one at a time, each written before the next is read.
    Result Run(const QString& reportDate, ReportRecords& records, const Progress& progress = {});
    Result Run(const QString& reportDate, const QList<CsvReader::Row>& records,
               const Progress& progress = {});

    static QString StatusText(int index, int count, const QString& programName);
    static QString CompletionText();

private:
    StoreDb& Store;
    QString AppFolder;
    BeforeCommit OnCommit;
};
