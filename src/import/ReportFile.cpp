/*
 * Turns report text into a header and its non-blank records. Load reads and decodes a file and
 * hands over to FromDecoded, which callers already holding the text use directly; both parse
 * through FromText.
 */
#include "import/ReportFile.h"

#include "platform/Cp932Text.h"
#include "platform/HalfWidthSpaces.h"

#include <algorithm>

namespace ReportFile {

namespace {

// A line of nothing but spaces and commas, as editors leave at a file's end, names no program.
bool IsBlank(const CsvReader::Row& row) {
    // A row without cells counts as blank too, as all_of is true for an empty range.
    return std::all_of(row.Cells.cbegin(), row.Cells.cend(),
                       [](const QString& cell) { return HalfWidthSpaces::Trim(cell).isEmpty(); });
}

} // namespace

ReportRows FromText(const QString& text, std::optional<QString>* error) {
    CsvReader::Table table = CsvReader::Parse(text);
    // Rows are still filled when parsing fails; the caller decides about them.
    if (error)
        *error = table.Error;
    ReportRows rows;
    if (!table.Rows.isEmpty()) {
        // The first row is taken as the header unchecked.
        rows.Header = table.Rows.takeFirst().Cells;
        rows.Records.reserve(table.Rows.size());
        for (CsvReader::Row& row : table.Rows) {
            if (!IsBlank(row))
                rows.Records.append(std::move(row));
        }
    }
    return rows;
}

Loaded Load(const QString& path) {
    Loaded loaded;
    const Cp932Text::FileText file = Cp932Text::ReadFile(path);
    if (file.Error) {
        loaded.Error = QStringLiteral("%1 を読み込めません。\r\n%2").arg(path, *file.Error);
        return loaded;
    }
    return FromDecoded(file.Text, path);
}

Loaded FromDecoded(const QString& text, const QString& path) {
    Loaded loaded;
    std::optional<QString> parseError;
    loaded.Rows = FromText(text, &parseError);
    if (parseError) {
        // Rows parsed before the error are dropped, so half a report cannot be imported.
        loaded.Rows.Clear();
        loaded.Error = QStringLiteral("%1 を読み込めません。\r\n%2").arg(path, *parseError);
    }
    return loaded;
}

} // namespace ReportFile
