/*
 * Turns a grid into the bytes of a CSV file or a message saying why it cannot. Write passes each
 * cell through Field and each row's fields through Line, gathers the whole text as one QString and
 * encodes it only at the end.
 */
#include "reports/ReportGridCsv.h"

#include "platform/Cp932Text.h"
#include "reports/ExportCells.h"

namespace ReportGridCsv {

namespace {

// Figures skip the apostrophe, so -5 stays a number. For text the apostrophe goes in before the
// quoting and so lands inside the quotes: =A,B becomes "'=A,B".
QString Field(const QString& text, bool isFigure) {
    if (isFigure)
        return text;
    QString field = text;
    // A spreadsheet reads a text that begins so as a formula; the apostrophe keeps it a text.
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n'))
        return u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return field;
}

QString Line(const QStringList& fields) {
    return fields.join(u',') + QStringLiteral("\r\n");
}

} // namespace

Result Write(const ReportGrid& grid, Encoding encoding) {
    QStringList header;
    for (int column = 0; column < grid.ColumnCount(); ++column)
        header.append(Field(ExportCells::Header(grid, column), false));
    QString text = Line(header);
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!ExportCells::IsExportedRow(grid, row))
            continue;
        QStringList fields;
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            // Decided per cell by its stored number, not by the column's kind, so a text in a
            // money column still gets the apostrophe.
            const bool figure = grid.Number(row, column).has_value();
            const QString cell = ExportCells::Plain(grid, row, column);
            if (encoding == Encoding::Cp932 && !Cp932Text::CanEncode(cell))
                return {{},
                        QStringLiteral("「%1」にShift_JIS(CP932)で書けない文字があります。"
                                       "UTF-8で保存してください。")
                            .arg(cell)};
            fields.append(Field(cell, figure));
        }
        text += Line(fields);
    }
    if (encoding == Encoding::Utf8WithBom)
        return {QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(), std::nullopt};
    // Data cells have passed CanEncode above, so a failure here is put down to the headings.
    const auto bytes = Cp932Text::Encode(text);
    if (!bytes)
        return {
            {},
            QStringLiteral("見出しにShift_JIS(CP932)で書けない文字があります。UTF-8で保存してください。")};
    return {*bytes, std::nullopt};
}

} // namespace ReportGridCsv
