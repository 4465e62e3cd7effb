#pragma once

#include "reports/ReportGrid.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A grid as an Excel workbook of one sheet: the bold header row, then every row that holds
// something, with the same columns as the comma-separated export; figures are numbers (money as
// "#,##0"), the running-total row is bold on yellow, and each column is as wide as its widest
// formatted value.
namespace ReportGridXlsx {

struct Result {
    QByteArray Bytes;
    std::optional<QString> Message; // in Japanese, when it could not be written
};

// The sheet is named by the title, less the characters that a sheet name cannot hold.
Result Write(const ReportGrid& grid, const QString& title);

// A sheet name of at most 31 characters without []:*?/\, never empty.
QString SheetName(const QString& title);

} // namespace ReportGridXlsx
