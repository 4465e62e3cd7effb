#pragma once

#include "reports/ReportGrid.h"

#include <QString>
#include <optional>

class StoreDb;

// The particulars shown under the grid for a clicked program row.
namespace ProgramDetail {

struct Detail {
    QString Url;                      // the first line of the description file
    QString Text;                     // category and advertiser, the dates, then the description run together
    std::optional<QString> ReadError; // set when the description file exists but cannot be read
};

// Empty for a click that names no program: the header row, no row, a view that has no
// ProID column, or a ProID the store does not know. Throws StoreError when the store cannot
// be read.
Detail ForRow(StoreDb& store, const QString& programFolder, const ReportGrid& grid, int row);

// Only an address that begins with the four lower-case letters "http" is handed on.
bool IsOpenableUrl(const QString& text);

} // namespace ProgramDetail
