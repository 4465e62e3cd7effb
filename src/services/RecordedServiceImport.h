#pragma once

#include "program/Clock.h"
#include "services/ServiceResultImport.h"

#include <QDateTime>
#include <QString>

class StoreDb;
struct ServiceMapping;
struct ServiceReportFile;

// Another service's import with its entry in the import log, as an A8 import has: the changes to
// its results are recorded and their inverse is kept in the log row, written in the same
// transaction, so that the same undo takes it back, newest first among imports of every kind.
namespace RecordedServiceImport {

// The clock gives the times of the log row. origin: ImportLog's WindowOrigin or ImportCommandOrigin. Throws
// StoreError.
ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const Clock& clock, const QString& origin,
                         int keptUndoData);

} // namespace RecordedServiceImport
