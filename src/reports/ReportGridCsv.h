#pragma once

#include "reports/ReportGrid.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A grid as comma-separated values for spreadsheet programs: the header row, then every row that
// holds something; figures as plain numbers, the hidden key as the last column "プログラムID".
// Lines end in CR LF; a cell with a comma, a quote or a line break is quoted.
namespace ReportGridCsv {

enum class Encoding { Utf8WithBom, Cp932 };

struct Result {
    QByteArray Bytes;
    std::optional<QString> Message; // in Japanese, when it could not be written
};

// Code page 932 cannot hold every character; such a view is refused, naming the cell, rather than
// written with a character replaced.
Result Write(const ReportGrid& grid, Encoding encoding);

} // namespace ReportGridCsv
