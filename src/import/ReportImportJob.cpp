/*
 * Takes a report from the drop into the store in a fixed order: gather the facts, ask the policy,
 * record. The A8 overload of Import only packs its check and its recording into Steps and hands
 * them to the other overload, which holds that order for each kind of report. Accept comes first,
 * because the A8 import reads the copy in the program folder and takes the hash and the record
 * count from Accept's result.
 */
#include "import/ReportImportJob.h"

#include "import/ReportReader.h"
#include "platform/ProgramFolder.h"
#include "program/Clock.h"
#include "store/BulkCache.h"
#include "store/StoreError.h"

#include <QFileInfo>

namespace {

// Records above which an import holds the store's page cache small: a daily report of the largest
// site is a few thousand.
constexpr int LargeImport = 20000;

} // namespace

// An empty clock would throw when called, so SystemClock takes its place.
ReportImportJob::ReportImportJob(StoreDb& store, QString programFolder, int keptUndoImports, QString origin,
                                 RecordedImport::Clock clock)
    : Store(store), AppFolder(std::move(programFolder)), Log{std::move(origin), keptUndoImports,
                                                             clock ? std::move(clock) : SystemClock()} {}

ReportDrop::Result ReportImportJob::Accept(const QStringList& paths) const {
    return ReportDrop::Accept(paths, AppFolder);
}

ReportImportJob::Result ReportImportJob::Import(const ReportDrop::Result& accepted, const QString& reportDate,
                                                const ImportPolicy::Policy& policy,
                                                const ReportImporter::Progress& progress) {
    const QString copy = ProgramFolder::ReportCopyPath(AppFolder);
    // The first reading found where the text cannot be read to its end: nothing is imported.
    if (accepted.ReadError)
        return {Outcome::Refused, 0,
                QStringLiteral("%1 を読み込めません。\r\n%2").arg(copy, *accepted.ReadError)};
    // Both steps capture by reference and run before this call returns, so they must not be kept
    // longer.
    const Steps a8Report{[&] { return ImportWarnings::Check(Store, accepted.FileHash, reportDate); },
                         [&](const Recording& log) -> Result {
                             // The reader opens the copy and reads its header as it is made, so an
                             // unreadable file is refused before anything is written.
                             ReportReader records(copy, accepted.Records);
                             if (records.Error())
                                 return {Outcome::Refused, 0, *records.Error()};
                             // Held until the recording is over: 20000 records leave the cache as
                             // it is, 20001 make it small.
                             const BulkCache cache(Store, accepted.Records > LargeImport);
                             const RecordedImport::Source source{QFileInfo(accepted.Path).fileName(),
                                                                 accepted.FileHash, log.Origin};
                             const ReportImporter::Result imported =
                                 RecordedImport(Store, AppFolder, log.KeptUndoImports, log.Now)
                                     .Run(reportDate, source, records, progress);
                             switch (imported.Kind) {
                             case ReportImporter::Outcome::Completed:
                                 return {Outcome::Imported, imported.Imported, QString()};
                             case ReportImporter::Outcome::Stopped:
                                 return {Outcome::Stopped, imported.Imported, imported.Message};
                             case ReportImporter::Outcome::Failed:
                                 break;
                             }
                             return {Outcome::Failed, 0, imported.Message};
                         }};
    return Import(a8Report, reportDate, policy);
}

ReportImportJob::Result ReportImportJob::Import(const Steps& report, const QString& reportDate,
                                                const ImportPolicy::Policy& policy) {
    ImportWarnings::Facts facts;
    // Only the check is caught here: without facts the policy is not asked. A StoreError from the
    // policy or from Record would reach the caller.
    try {
        facts = report.Check();
    } catch (const StoreError& error) {
        return {Outcome::Unchecked, 0, error.Message()};
    }
    const ImportPolicy::Decision decision = policy(facts, reportDate);
    switch (decision.What) {
    case ImportPolicy::Decision::Kind::Import:
        break;
    case ImportPolicy::Decision::Kind::Decline:
        return {Outcome::Declined, 0, decision.Message};
    case ImportPolicy::Decision::Kind::NothingNew:
        return {Outcome::NothingNew, 0, decision.Message};
    case ImportPolicy::Decision::Kind::Refuse:
        return {Outcome::Refused, 0, decision.Message};
    }
    // Reached only on Kind::Import; the other decisions have returned before anything is recorded.
    return report.Record(Log);
}
