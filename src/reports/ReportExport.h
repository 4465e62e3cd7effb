#pragma once

#include "reports/ReportGrid.h"
#include "reports/ReportGridXlsx.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// A view saved as a file: the formats the report window and the command-line tool offer, and the
// one way their bytes reach the disk.
namespace ReportExport {

enum class Format { Tsv, CsvUtf8, CsvCp932, Xlsx };

struct Encoded {
    QByteArray Bytes;
    std::optional<QString> Message; // in Japanese, when it could not be encoded
};

// Writes a workbook. It comes from its caller, so that only the runs that save one load the xlsx
// library (see WorkbookModule).
using WorkbookWriter = std::function<ReportGridXlsx::Result(const ReportGrid& grid, const QString& title)>;

// The title names the sheet of a workbook, which the workbook writer writes.
Encoded Encode(const ReportGrid& grid, Format format, const QString& title,
               const WorkbookWriter& workbook = {});

// The file's usual suffix, without the dot.
QString Suffix(Format format);

// Puts the bytes at the path whole, or leaves the path as it was and says why in Japanese.
std::optional<QString> WriteFile(const QString& path, const QByteArray& bytes);

} // namespace ReportExport
