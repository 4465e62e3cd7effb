/*
 * Holds one loaded report file and takes it into the store as the results of a given service. Load
 * has to succeed once before SavedMapping or Import do anything with a file. Import gives the job
 * two steps, the check for bytes the store already knows and the recorded write, and turns the
 * job's answer into three counts or a message for the user.
 */
#include "services/OtherServiceImport.h"

#include "services/RecordedServiceImport.h"
#include "services/ServiceMappingStore.h"
#include "services/ServiceResultImport.h"
#include "store/StoreError.h"

OtherServiceImport::OtherServiceImport(StoreDb& store, QString origin, int keptUndoImports,
                                       RecordedImport::Clock clock)
    : Store(store), Job(store, QString(), keptUndoImports, std::move(origin), std::move(clock)) {}

std::optional<QString> OtherServiceImport::Load(const QString& path) {
    ServiceReportFile file = ServiceReportFile::Read(path);
    if (file.Message)
        return file.Message;
    Current = std::move(file);
    Loaded = true;
    return std::nullopt;
}

std::optional<ServiceMapping> OtherServiceImport::SavedMapping(const QString& afid) const {
    if (!Loaded)
        return std::nullopt;
    // The whole header line is the key, so a file with one renamed or moved column finds no
    // mapping and has to be mapped again.
    return ServiceMappingStore::Find(Store, afid, Current.HeaderLine);
}

ImportWarnings::Facts OtherServiceImport::Check(StoreDb& store, const QString& afid,
                                                const ServiceReportFile& file) {
    ImportWarnings::Facts facts;
    const std::optional<QDateTime> when = ServiceResultImport::ImportedBefore(store, afid, file);
    if (!when)
        return facts;
    // ImportedBefore gives no more than a time, so the rest of this entry comes from the file at
    // hand: its name is the one the file has now, which may differ from the earlier import's.
    ImportLog::Entry before;
    before.FileName = file.FileName;
    before.FileHash = QString::fromLatin1(file.Sha256);
    before.StartedAt = when->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    before.Service = afid;
    facts.SameFile = before;
    facts.Warnings.append({ImportWarnings::Warning::Kind::SameFile,
                           QStringLiteral("このファイルは %1 に読み込み済みです。もう一度読み込みますか？")
                               .arg(when->toString(QStringLiteral("yyyy/MM/dd hh:mm")))});
    return facts;
}

OtherServiceImport::Result OtherServiceImport::Import(const QString& afid, const ServiceMapping& mapping,
                                                      const ImportPolicy::Policy& policy, Mapping use) {
    using Outcome = ReportImportJob::Outcome;
    if (!Loaded)
        return {Outcome::Refused, 0, 0, 0, QStringLiteral("ファイルを選択またはドロップして下さい。")};
    // The job's result carries a single number, so the import step leaves its three counts here
    // for the return at the end.
    ServiceImportOutcome counts;
    const ReportImportJob::Steps report{
        [&] { return Check(Store, afid, Current); },
        [&](const ReportImportJob::Recording& log) -> ReportImportJob::Result {
            // Run makes the same check, but by then the mapping below would already be saved for
            // this header.
            if (const std::optional<QString> problem = mapping.CheckAgainst(Current))
                return {Outcome::Refused, 0, *problem};
            try {
                if (use == Mapping::SaveForNextTime)
                    ServiceMappingStore::Save(Store, afid, Current.HeaderLine, mapping, log.Now());
                counts = RecordedServiceImport::Run(Store, afid, Current, mapping, log);
            } catch (const StoreError& error) {
                return {Outcome::Failed, 0,
                        QStringLiteral("データを保管できないため、今回の読込みは取り消しました。\r\n%1")
                            .arg(error.Message())};
            }
            // A record that cannot be read comes back as a message, not as an exception, and
            // counts as a refusal.
            if (counts.Message)
                return {Outcome::Refused, 0, *counts.Message};
            // The job is told of changed rows alone: 3 added, 2 updated and 10 unchanged make 5
            // here.
            return {Outcome::Imported, counts.Added + counts.Updated, QString()};
        }};
    const ReportImportJob::Result result = Job.Import(report, QString(), policy);
    if (result.Kind != Outcome::Imported)
        return {result.Kind, 0, 0, 0, result.Message};
    return {Outcome::Imported, counts.Added, counts.Updated, counts.Unchanged, QString()};
}
