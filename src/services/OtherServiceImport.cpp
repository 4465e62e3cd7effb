#include "services/OtherServiceImport.h"

#include "import/ImportLog.h"
#include "services/RecordedServiceImport.h"
#include "services/ServiceMappingStore.h"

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
    return ServiceMappingStore::Find(Store, afid, Current.HeaderLine);
}

std::optional<QDateTime> OtherServiceImport::ImportedBefore(const QString& afid) const {
    if (!Loaded)
        return std::nullopt;
    return ServiceResultImport::ImportedBefore(Store, afid, Current);
}

ServiceImportOutcome OtherServiceImport::Import(const QString& afid, const ServiceMapping& mapping,
                                                const Clock& clock) {
    if (auto problem = mapping.CheckAgainst(Current)) {
        ServiceImportOutcome refused;
        refused.Message = *problem;
        return refused;
    }
    ServiceMappingStore::Save(Store, afid, Current.HeaderLine, mapping, clock());
    return RecordedServiceImport::Run(Store, afid, Current, mapping, clock, ImportLog::WindowOrigin(),
                                      KeptUndoData);
}
