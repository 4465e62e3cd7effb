#pragma once

#include "import/ImportPolicy.h"
#include "import/ReportImportJob.h"
#include "services/ServiceMapping.h"
#include "services/ServiceReportFile.h"

#include <QString>
#include <optional>

class StoreDb;

// Another service's import, behind the window and the tool's import-other: the file read (decoded
// and hashed) and held, the mapping saved for its header, and the import job's steps from there:
// what the store knows of these bytes, the caller's policy about it, then the recorded import with
// its log row and undo data.
class OtherServiceImport {
public:
    struct Result {
        ReportImportJob::Outcome Kind = ReportImportJob::Outcome::Imported;
        int Added = 0;
        int Updated = 0;
        int Unchanged = 0;
        QString Message; // for the user, when not imported
    };
    // Whether the import saves the mapping for the file's header (the window, where it was chosen)
    // or uses it as saved (the tool).
    enum class Mapping { SaveForNextTime, AsSaved };

    // origin, keptUndoImports and clock as ReportImportJob takes them.
    OtherServiceImport(StoreDb& store, QString origin, int keptUndoImports, RecordedImport::Clock clock = {});

    // Reads the file; the reason when it cannot, and the earlier file stays.
    std::optional<QString> Load(const QString& path);
    bool HasFile() const { return Loaded; }
    const ServiceReportFile& File() const { return Current; }

    // Throws StoreError.
    std::optional<ServiceMapping> SavedMapping(const QString& afid) const;
    // The import of the file for the service, if the policy agrees; a mapping that cannot read the
    // file is refused before anything is written, the mapping included.
    Result Import(const QString& afid, const ServiceMapping& mapping, const ImportPolicy::Policy& policy,
                  Mapping use);

    // What the store knows of the file's bytes for the service before it goes in. Throws StoreError.
    static ImportWarnings::Facts Check(StoreDb& store, const QString& afid, const ServiceReportFile& file);

private:
    StoreDb& Store;
    ReportImportJob Job;
    ServiceReportFile Current;
    bool Loaded = false;
};
