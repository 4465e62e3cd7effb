#pragma once

#include "import/ImportPolicy.h"
#include "import/RecordedImport.h"
#include "import/ReportDrop.h"
#include "import/ReportImporter.h"

#include <QString>
#include <QStringList>
#include <functional>

class StoreDb;

// The one import of a report, behind the window, the tool's import and the daily fetch: the
// drop's checks with the copy to dl.csv (one reading of the file: decoded, hashed, counted, copied),
// then what the log says, the caller's policy about it, and the recorded import of dl.csv read a
// second time one record at a time, with its log row and undo record. Another service's report
// (services/OtherServiceImport) is accepted by its own reader and goes through the same steps from
// what the store knows of it on. The job opens nothing: the policy asks, if anyone does.
class ReportImportJob {
public:
    enum class Outcome {
        Imported,
        Declined,   // the policy said no without a message (the user answered No)
        NothingNew, // the report is in the store already
        Refused,    // the policy or the file's text refused it; nothing written
        Stopped,    // a record could not be imported; the records before it are committed
        Failed,     // the store refused a write; nothing of this import is kept
        Unchecked,  // the log could not be read to ask the policy; nothing written
    };

    struct Result {
        Outcome Kind = Outcome::Imported;
        int Imported = 0; // records committed
        QString Message;  // for the user, when not imported
    };

    // What a recorded import writes into its log row besides the report's own: the caller (ImportLog's
    // origins), how many imports stay undoable, and the clock of its times.
    struct Recording {
        QString Origin;
        int KeptUndoImports = 0;
        RecordedImport::Clock Now;
    };

    // A report of another kind, accepted by its own reader: what the store knows of it before it goes
    // in (throws StoreError), and its import with its log row and undo record.
    struct Steps {
        std::function<ImportWarnings::Facts()> Check;
        std::function<Result(const Recording&)> Record;
    };

    // origin names the caller in the log (ImportLog's origins).
    ReportImportJob(StoreDb& store, QString programFolder, int keptUndoImports, QString origin,
                    RecordedImport::Clock clock = {});

    // The drop: only the first path is considered; a refusal leaves dl.csv as it was.
    ReportDrop::Result Accept(const QStringList& paths) const;
    // Imports the accepted file from dl.csv under the report date (yyyy/mm/dd), if the policy
    // agrees; the progress is told "[i / n] name" before each record.
    Result Import(const ReportDrop::Result& accepted, const QString& reportDate,
                  const ImportPolicy::Policy& policy, const ReportImporter::Progress& progress = {});
    // The same steps for a report of another kind: its facts, the policy, its recorded import.
    Result Import(const Steps& report, const QString& reportDate, const ImportPolicy::Policy& policy);

private:
    StoreDb& Store;
    QString AppFolder;
    Recording Log;
};
