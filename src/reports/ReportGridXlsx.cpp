/*
 * Builds an Excel workbook from a grid with libxlsxwriter and hands it back as bytes. Write
 * creates the workbook in a temporary folder, adds one set of formats for the whole sheet, writes
 * the header and the exported rows while tracking the widest text per column, and sets the column
 * widths last. The file can be read back only after workbook_close has written it. Each failure
 * that Write detects returns empty bytes with a message.
 */
#include "reports/ReportGridXlsx.h"

#include "reports/ExportCells.h"
#include "reports/ReportFormats.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <xlsxwriter.h>

namespace ReportGridXlsx {

namespace {

// Columns in the widths of the sheet's own font, where a full-width character takes two.
int DisplayWidth(const QString& text) {
    int width = 0;
    // Counted by code point, since a character outside the BMP would otherwise count as two
    // surrogates of two columns each. Half-width katakana, U+FF61 to U+FF9F, take one column
    // although they lie above 0x1100: 売上 gives 4, ｱ gives 1.
    for (const char32_t character : text.toUcs4())
        width += character >= 0x1100 && !(character >= 0xFF61 && character <= 0xFF9F) ? 2 : 1;
    return width;
}

// What the cell shows in the sheet, for its width.
QString Shown(const ReportGrid& grid, int row, int column) {
    // The money format adds separators, so 1234567 needs nine columns for 1,234,567 and not seven.
    if (grid.Kind(column) == ReportGrid::ColumnKind::Money) {
        if (const auto whole = grid.Whole(row, column))
            return ReportFormats::Money(*whole);
    }
    return ExportCells::Plain(grid, row, column);
}

// The workbook owns these formats; the pointers are valid until workbook_close.
struct Formats {
    lxw_format* Header;
    lxw_format* Money[2]; // plain row, total row
    lxw_format* Count[2];
    lxw_format* Rate[2];
    lxw_format* Text[2];
};

Formats AddFormats(lxw_workbook* workbook) {
    Formats formats{};
    formats.Header = workbook_add_format(workbook);
    format_set_bold(formats.Header);
    for (int total = 0; total < 2; ++total) {
        // Pointers to the struct's fields, so that the loop below can create and colour all four
        // formats of a row type alike.
        lxw_format** kinds[] = {&formats.Money[total], &formats.Count[total], &formats.Rate[total],
                                &formats.Text[total]};
        for (lxw_format** kind : kinds) {
            *kind = workbook_add_format(workbook);
            if (total) {
                format_set_bold(*kind);
                format_set_bg_color(*kind, LXW_COLOR_YELLOW);
            }
        }
        // The rate format has no percent sign because the stored number is already a percent: 1.25
        // shows as 1.25, where a percent format would show 125%.
        format_set_num_format(formats.Money[total], "#,##0");
        format_set_num_format(formats.Count[total], "0");
        format_set_num_format(formats.Rate[total], "0.00");
    }
    return formats;
}

// The total argument indexes the format pairs and must be 0 or 1. A number in a column of any
// other kind falls to the count format.
lxw_format* FigureFormat(const Formats& formats, ReportGrid::ColumnKind kind, int total) {
    switch (kind) {
    case ReportGrid::ColumnKind::Money:
        return formats.Money[total];
    case ReportGrid::ColumnKind::Rate:
        return formats.Rate[total];
    default:
        return formats.Count[total];
    }
}

QString Failure(lxw_error error) {
    return QStringLiteral("Excelファイルを作れませんでした。(%1)")
        .arg(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

// Whitespace runs shrink to one space and forbidden characters turn into hyphens, so 2024/05
// becomes 2024-05.
QString SheetName(const QString& title) {
    QString name;
    for (const QChar c : title.simplified())
        name += QStringLiteral("[]:*?/\\").contains(c) ? u'-' : c;
    // A sheet name cannot begin or end with an apostrophe.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // Trimming follows the cut, which may leave a space at the end. A title that is blank or only
    // apostrophes is empty by now and takes the fallback name.
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("売上レポート") : name;
}

Result Write(const ReportGrid& grid, const QString& title) {
    // The library writes only to a named file; a private folder holds it until it is read back.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {{}, QStringLiteral("Excelファイルを作る一時フォルダを用意できませんでした。")};
    const QString path = folder.filePath(QStringLiteral("view.xlsx"));
    const QByteArray encodedPath = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(encodedPath.constData());
    if (!workbook)
        return {{}, QStringLiteral("Excelファイルを作れませんでした。")};
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, SheetName(title).toUtf8().constData());
    const Formats formats = AddFormats(workbook);

    const int columns = grid.ColumnCount();
    std::vector<int> widths(columns, 0);
    for (int column = 0; column < columns; ++column) {
        const QString header = ExportCells::Header(grid, column);
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), header.toUtf8().constData(),
                               formats.Header);
        widths[column] = DisplayWidth(header);
    }
    // Counts written rows apart from grid rows, so skipped rows leave no gap: if grid row 2 is
    // skipped, row 3 goes to sheet row 2.
    lxw_row_t sheetRow = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!ExportCells::IsExportedRow(grid, row))
            continue;
        ++sheetRow;
        const int total = row == grid.TotalRow() ? 1 : 0;
        for (int column = 0; column < columns; ++column) {
            const auto sheetColumn = static_cast<lxw_col_t>(column);
            // A cell without a number is written as a string, so a text such as =1+1 stays text
            // without the apostrophe that the CSV export adds.
            if (const auto number = grid.Number(row, column)) {
                worksheet_write_number(sheet, sheetRow, sheetColumn, *number,
                                       FigureFormat(formats, grid.Kind(column), total));
            } else {
                worksheet_write_string(sheet, sheetRow, sheetColumn,
                                       grid.Text(row, column).toUtf8().constData(), formats.Text[total]);
            }
            widths[column] = std::max(widths[column], DisplayWidth(Shown(grid, row, column)));
        }
    }
    // Two columns of margin, capped at 255, the widest Excel allows: a widest text of 10 gives 12.
    for (int column = 0; column < columns; ++column)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             std::min(widths[column] + 2, 255), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    // Closing writes the file and frees the workbook, so neither the sheet nor the formats may be
    // used from here on.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        return {{}, Failure(closed)};
    // Declared after the folder and so destroyed first: the file is closed before the folder is
    // deleted.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Excelファイルを読み戻せませんでした。")};
    return {file.readAll(), std::nullopt};
}

} // namespace ReportGridXlsx
