/*
 * Gathers a report's header and records in memory by two routes: Load takes them from ReportReader
 * one record at a time, while FromDecoded has the text in hand and parses it through FromText.
 * Both skip blank rows and both clear the rows on a failure, so a Message never comes with part of
 * a report.
 */
#include "import/ReportFile.h"

#include "import/ReportReader.h"

namespace ReportFile {

ReportRows FromText(const QString& text, std::optional<QString>* error) {
    CsvReader::Table table = CsvReader::Parse(text);
    // Rows that came with an error stay in the result here; FromDecoded is what drops them.
    if (error)
        *error = table.Message;
    ReportRows rows;
    if (!table.Rows.isEmpty()) {
        rows.Header = table.Rows.takeFirst().Cells;
        rows.Records.reserve(table.Rows.size());
        for (CsvReader::Row& row : table.Rows) {
            // A line of nothing but spaces and commas, as editors leave at a file's end, names no program.
            if (!ReportReader::IsBlank(row))
                rows.Records.append(std::move(row));
        }
    }
    return rows;
}

Loaded Load(const QString& path) {
    Loaded loaded;
    ReportReader reader(path);
    loaded.Rows.Header = reader.Header();
    CsvReader::Row record;
    while (reader.Next(record))
        loaded.Rows.Records.append(std::move(record));
    if (reader.Error()) {
        loaded.Rows.Clear();
        loaded.Message = reader.Error();
    }
    return loaded;
}

Loaded FromDecoded(const QString& text, const QString& path) {
    Loaded loaded;
    std::optional<QString> parseError;
    loaded.Rows = FromText(text, &parseError);
    if (parseError) {
        loaded.Rows.Clear();
        loaded.Message = QStringLiteral("%1 を読み込めません。\r\n%2").arg(path, *parseError);
    }
    return loaded;
}

} // namespace ReportFile
