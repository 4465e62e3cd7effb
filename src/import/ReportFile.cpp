#include "import/ReportFile.h"

#include "platform/Cp932Text.h"

namespace ReportFile {

ReportRows FromText(const QString& text, QString* error) {
    CsvReader::Table table = CsvReader::Parse(text);
    if (error)
        *error = table.Error;
    ReportRows rows;
    if (!table.Rows.isEmpty()) {
        rows.Header = table.Rows.takeFirst().Cells;
        rows.Records = std::move(table.Rows);
    }
    return rows;
}

Loaded Load(const QString& path) {
    Loaded loaded;
    const Cp932Text::FileText file = Cp932Text::ReadFile(path);
    if (!file.Error.isEmpty()) {
        loaded.Error = QStringLiteral("%1 を読み込めません。\r\n%2").arg(path, file.Error);
        return loaded;
    }
    QString parseError;
    loaded.Rows = FromText(file.Text, &parseError);
    if (!parseError.isEmpty()) {
        loaded.Rows.Clear();
        loaded.Error = QStringLiteral("%1 を読み込めません。\r\n%2").arg(path, parseError);
    }
    return loaded;
}

} // namespace ReportFile
