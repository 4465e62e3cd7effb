#pragma once

#include "program/Clock.h"
#include "program/Settings.h"
#include "services/ServiceMapping.h"
#include "services/ServiceReportFile.h"
#include "services/ServiceResultImport.h"

#include <QDateTime>
#include <QString>
#include <optional>

class StoreDb;

// What the other services' import window does, without the window: the file it holds, the
// mapping saved for its header, and the import with the mapping saved for next time.
class OtherServiceImport {
public:
    explicit OtherServiceImport(StoreDb& store) : Store(store) {}
    // How many imports keep their undo data (Settings' KeptUndoImports).
    void SetKeptUndoData(int kept) { KeptUndoData = kept; }

    // Reads the file; the reason when it cannot, and the earlier file stays.
    std::optional<QString> Load(const QString& path);
    bool HasFile() const { return Loaded; }
    const ServiceReportFile& File() const { return Current; }

    // Throws StoreError.
    std::optional<ServiceMapping> SavedMapping(const QString& afid) const;
    std::optional<QDateTime> ImportedBefore(const QString& afid) const;
    // Saves the mapping for the file's header and imports, into the import log as the window's; a
    // mapping that cannot read the file is refused before anything is written. Throws StoreError.
    ServiceImportOutcome Import(const QString& afid, const ServiceMapping& mapping, const Clock& clock);

private:
    StoreDb& Store;
    ServiceReportFile Current;
    bool Loaded = false;
    int KeptUndoData = Settings::Defaults().KeptUndoImports;
};
