#pragma once

#include "reports/ReportGrid.h"

#include <QString>
#include <optional>

class StoreDb;

// The particulars shown under the grid for a clicked program row.
namespace GridProgramDetail {

struct Detail {
    QString Url;                    // the description file's URL
    QString Text;                   // category and advertiser, the dates, then the description run together
    std::optional<QString> Message; // set when the description file exists but cannot be read
};

// Empty for a click that names no program: the header row, no row, a view that has no
// ProID column, or a ProID the store does not know. Throws StoreError when the store cannot
// be read.
Detail ForRow(StoreDb& store, const QString& programFolder, const ReportGrid& grid, int row);

} // namespace GridProgramDetail
