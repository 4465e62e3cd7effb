#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class StoreDb;
struct ServiceMapping;
struct ServiceReportFile;

// Another service's results into the store, in one transaction, with the rules of the A8 import:
// a record that cannot be read stops the import there, the records before it kept. A result with
// the service's own result ID is updated when it comes again; one without is known by its date,
// name, reward and its occurrence among equal rows of the file, so an overlapping download adds
// only the rows that are new.
struct ServiceImportOutcome {
    int Added = 0;
    int Updated = 0;
    int Unchanged = 0;
    std::optional<QString> Error; // why it stopped; the counts say what went in before
};

namespace ServiceResultImport {

// When a file of these bytes was imported for the service, if it was.
std::optional<QDateTime> ImportedBefore(StoreDb& store, const QString& afid, const ServiceReportFile& file);
// Throws StoreError when the store fails; the whole import is then rolled back.
ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const QDateTime& now);
// Sums the service's results per month, currency and status again into TServiceMonthSum, which the
// grid of every service reads; Run does it before its commit, and whatever else writes the results
// must do it too.
void SumAgain(StoreDb& store, const QString& afid);

} // namespace ServiceResultImport
