/*
 * Runs one report import with a log entry around it. The entry is begun with what is known
 * beforehand (source, record count, start time) and completed in the callback the importer is
 * given through SetBeforeCommit, from the counts of an UndoRecorder that was made first. Both Run
 * overloads end in the one taking ReportRecords, and UndoDataSize carries the size of the kept
 * undo data to LastUndoDataSize.
 */
#include "import/RecordedImport.h"

#include "import/ImportLog.h"
#include "program/Clock.h"
#include "store/StoreError.h"
#include "store/UndoRecorder.h"

RecordedImport::RecordedImport(StoreDb& store, QString programFolder, int keptUndoData, Clock clock)
    : Store(store), AppFolder(std::move(programFolder)), KeptUndoData(keptUndoData),
      Now(clock ? std::move(clock) : SystemClock()) {}

QString RecordedImport::TimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

ReportImporter::Result RecordedImport::Run(const QString& reportDate, const Source& source,
                                           const QList<CsvReader::Row>& records,
                                           const ReportImporter::Progress& progress) {
    ReportRecordList list(records);
    return Run(reportDate, source, list, progress);
}

ReportImporter::Result RecordedImport::Run(const QString& reportDate, const Source& source,
                                           ReportRecords& records, const ReportImporter::Progress& progress) {
    // Cleared first, so that a run ending early does not leave the size of the run before.
    UndoDataSize = 0;
    ImportLog::Entry entry;
    entry.ReportDate = reportDate;
    entry.FileName = source.FileName;
    entry.FileHash = source.FileHash;
    entry.Origin = source.Origin;
    entry.RecordsRead = records.Count();
    entry.StartedAt = TimeText(Now());

    std::unique_ptr<UndoRecorder> recorder;
    try {
        // The recorder has to exist before the importer writes, or its record would lack the first
        // changes. When it cannot be made, nothing is imported.
        recorder = std::make_unique<UndoRecorder>(Store, ImportLog::ImportedTables());
    } catch (const StoreError& error) {
        ReportImporter::Result result;
        result.Kind = ReportImporter::Outcome::Failed;
        result.Message =
            QStringLiteral("読込みを記録できないため、読み込みませんでした。\r\n%1").arg(error.Message());
        return result;
    }
    ReportImporter importer(Store, AppFolder);
    importer.SetBeforeCommit([&](int) {
        const QByteArray& undoData = recorder->Record();
        const QMap<QString, UndoRecorder::Counts>& counts = recorder->Changes();
        entry.ProgramsAdded = counts.value(QStringLiteral("TProgramMaster")).Inserted;
        entry.ActionsAdded = counts.value(QStringLiteral("TActionMaster")).Inserted;
        const UndoRecorder::Counts rewards = counts.value(QStringLiteral("TRewardMaster"));
        // New and changed rewards count alike: 3 inserted and 2 updated give 5.
        entry.RewardsWritten = rewards.Inserted + rewards.Updated;
        entry.EndedAt = TimeText(Now());
        // The log's own row is not among the recorded tables.
        ImportLog(Store).Add(entry, undoData, KeptUndoData);
        UndoDataSize = KeptUndoData > 0 ? undoData.size() : 0;
    });
    // The callback refers to entry and recorder by reference; both outlive this call.
    ReportImporter::Result result = importer.Run(reportDate, records, progress);
    if (result.Kind == ReportImporter::Outcome::Failed)
        UndoDataSize = 0;
    return result;
}
