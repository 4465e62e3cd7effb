#pragma once

#include "import/ReportImportJob.h"
#include "services/ServiceResultImport.h"

#include <QString>

class StoreDb;
struct ServiceMapping;
struct ServiceReportFile;

// Another service's import with its entry in the import log, as an A8 import has: the changes to
// its results are recorded and their inverse is kept in the log row, written in the same
// transaction, so that the same undo takes it back, newest first among imports of every kind.
namespace RecordedServiceImport {

// log: the caller's origin, the imports kept undoable and the clock of the log row's times and of
// the results' ImportedAt. Throws StoreError.
ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const ReportImportJob::Recording& log);

} // namespace RecordedServiceImport
