/*
 * Turns a grid into the bytes of one format and puts bytes on disk, as two separate steps that the
 * caller joins. Encode is given no path, so an encoding failure is known before WriteFile opens
 * its target.
 */
#include "reports/ReportExport.h"

#include "platform/SafeFileWriter.h"
#include "reports/ReportGridCsv.h"
#include "reports/ReportGridTsv.h"

namespace ReportExport {

Encoded Encode(const ReportGrid& grid, Format format, const QString& title, const WorkbookWriter& workbook) {
    switch (format) {
    case Format::Tsv:
        // Sets no message; the title goes unused here, as it does for both CSV kinds.
        return {ReportGridTsv::Write(grid).toUtf8(), std::nullopt};
    case Format::CsvUtf8:
    case Format::CsvCp932: {
        const auto csv =
            ReportGridCsv::Write(grid, format == Format::CsvUtf8 ? ReportGridCsv::Encoding::Utf8WithBom
                                                                 : ReportGridCsv::Encoding::Cp932);
        return {csv.Bytes, csv.Message};
    }
    case Format::Xlsx: {
        // The writer is empty by default, and calling an empty std::function would throw, so a
        // message is returned instead.
        if (!workbook)
            return {QByteArray(), QStringLiteral("Excel ファイルを書き出せません。")};
        const auto xlsx = workbook(grid, title);
        return {xlsx.Bytes, xlsx.Message};
    }
    }
    return {};
}

QString Suffix(Format format) {
    switch (format) {
    case Format::Tsv:
        return QStringLiteral("tsv");
    case Format::CsvUtf8:
    case Format::CsvCp932:
        return QStringLiteral("csv");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    }
    return QString();
}

std::optional<QString> WriteFile(const QString& path, const QByteArray& bytes) {
    SafeFileWriter file(path);
    // A value is the reason for the failure, and an empty optional means success, as it does for
    // the result of Commit.
    if (const std::optional<QString> failed = file.Open())
        return failed;
    file.write(bytes);
    return file.Commit();
}

} // namespace ReportExport
