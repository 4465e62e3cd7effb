#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class StoreDb;
struct ServiceMapping;
struct ServiceReportFile;

// Another service's results into the store, in one transaction, all or nothing: a record that
// cannot be read, or a cell longer than any real report holds, refuses the whole file, naming the
// row and the column, and nothing is written. A result with
// the service's own result ID is updated when it comes again; one without is known by its date,
// name, reward and its occurrence among equal rows of the file, so an overlapping download adds
// only the rows that are new.
struct ServiceImportOutcome {
    int Added = 0;
    int Updated = 0;
    int Unchanged = 0;
    std::optional<QString> Message; // why the file was refused; nothing was written then
};

namespace ServiceResultImport {

// The longest cell a file may hold: a product name of a real report stays within a few hundred
// characters, and a longer cell would only grow the store.
constexpr int LongestCell = 2000;

// When a file of these bytes was imported for the service, if it was.
std::optional<QDateTime> ImportedBefore(StoreDb& store, const QString& afid, const ServiceReportFile& file);
// Throws StoreError when the store fails; the whole import is then rolled back. beforeCommit runs
// inside the transaction once every record is written, given the counts.
ServiceImportOutcome Run(StoreDb& store, const QString& afid, const ServiceReportFile& file,
                         const ServiceMapping& mapping, const QDateTime& now,
                         const std::function<void(const ServiceImportOutcome&)>& beforeCommit = {});
// Sums the service's results per month, currency and status again into TServiceMonthSum, which the
// grid of every service reads; Run does it before its commit, and whatever else writes the results
// must do it too.
void SumAgain(StoreDb& store, const QString& afid);

} // namespace ServiceResultImport
