/*
 * Runs a service's import under a change recorder and adds the log row from the import's
 * beforeCommit callback. The recorder has to exist before the first result is written, and the
 * callback reads it after the last. An exception while logging keeps the commit from being
 * reached.
 */
#include "services/RecordedServiceImport.h"

#include "import/ImportLog.h"
#include "import/ServiceImportUndo.h"
#include "services/ServiceReportFile.h"
#include "store/ChangeRecorder.h"
#include "store/Changeset.h"

namespace RecordedServiceImport {

ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const ReportImportJob::Recording& log) {
    // One reading of the clock serves the results and StartedAt, so both carry the same time;
    // EndedAt reads it again.
    const QDateTime now = log.Now();
    ChangeRecorder recorder(store, ServiceImportUndo::RecordedTables());
    return ServiceResultImport::Run(
        store, afid, file, mapping, now, [&](const ServiceImportOutcome& outcome) {
            ImportLog::Entry entry;
            entry.ReportDate = QStringLiteral(""); // an A8 report's date alone
            entry.FileName = file.FileName;
            entry.FileHash = QString::fromLatin1(file.Sha256);
            // With 3 added, 2 updated and 10 unchanged, the log says 15 read.
            entry.RecordsRead = outcome.Added + outcome.Updated + outcome.Unchanged;
            entry.ActionsAdded = outcome.Added;
            entry.RewardsWritten = outcome.Updated;
            entry.StartedAt = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            entry.EndedAt = log.Now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            entry.Origin = log.Origin;
            entry.Service = afid;
            ImportLog(store).Add(entry, Changeset::Invert(recorder.Changeset()), log.KeptUndoImports);
        });
}

} // namespace RecordedServiceImport
