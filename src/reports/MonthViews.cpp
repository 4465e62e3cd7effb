/*
 * Each of the three view builders runs one query, describes its columns in a ViewLayout and hands
 * both to Build, which reads the query to its end and returns a finished ReportGrid. Row 0 holds
 * the headers and data starts at row 1. Columns find their values by field name, so the column
 * order of the SELECT * queries does not matter, but the index ranges in a layout must follow its
 * Columns whenever one is added or moved.
 */
#include "reports/MonthViews.h"

#include "reports/PeriodList.h"
#include "reports/ReportFormats.h"
#include "store/StoreDb.h"
#include "store/StoreValue.h"

#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace ReportViews {

namespace {

using Kind = ReportGrid::ColumnKind;

struct Column {
    QString Header;
    Kind ColumnKind;
    QString Field; // the query column; empty for the click rate
    int Width;
};

// The First and Last members are zero-based column indices with both ends included; they pick the
// columns shaded on even rows and those whose zeros are shown as blanks.
struct ViewLayout {
    std::vector<Column> Columns;
    int FixedColumns;
    int FirstShaded;
    int LastShaded;
    int FirstZeroEmptied;
    int LastZeroEmptied;
};

// Writes one cell's text and, for a figure, its number.
void WriteCell(ReportGrid& grid, int row, int column, Kind kind, const QSqlQuery& rows, int field,
               int clicksField, int impressionsField) {
    switch (kind) {
    case Kind::Text:
    case Kind::Hidden:
        grid.SetText(row, column, StoreValue::TextOrEmpty(rows.value(field)));
        return;
    case Kind::Money:
    case Kind::Count: {
        const std::int64_t value = StoreValue::WholeOrZero(rows.value(field));
        grid.SetWhole(row, column, value);
        grid.SetText(row, column, kind == Kind::Money ? ReportFormats::Money(value) : QString::number(value));
        return;
    }
    case Kind::Rate: {
        const std::int64_t clicks = StoreValue::WholeOrZero(rows.value(clicksField));
        const std::int64_t impressions = StoreValue::WholeOrZero(rows.value(impressionsField));
        grid.SetPercent(row, column, ReportFormats::ClickRatePercent(clicks, impressions));
        grid.SetText(row, column, ReportFormats::ClickRate(clicks, impressions));
        return;
    }
    }
}

// Expects a query that has been run but not yet stepped, since the loop begins with next().
// Without result rows the grid keeps its header row alone.
ReportGrid Build(const ViewLayout& layout, QSqlQuery& rows) {
    const int columnCount = static_cast<int>(layout.Columns.size());
    ReportGrid grid;
    // Reset comes first: it sets the column count that the setters below check against, and would
    // wipe anything set earlier.
    grid.Reset(1, columnCount, layout.FixedColumns);
    for (int column = 0; column < columnCount; ++column) {
        grid.SetText(0, column, layout.Columns[column].Header);
        grid.SetColumnWidth(column, layout.Columns[column].Width);
        grid.SetColumnKind(column, layout.Columns[column].ColumnKind);
    }
    grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);

    // Field positions are looked up once, ahead of the loop. A rate column has no field and gets
    // -1, which WriteCell never reads because that kind is worked out from the click and
    // impression positions.
    const QSqlRecord record = rows.record();
    std::vector<int> fields;
    for (const Column& column : layout.Columns)
        fields.push_back(column.Field.isEmpty() ? -1 : record.indexOf(column.Field));
    const int clicks = record.indexOf(QStringLiteral("YesClickCnt"));
    const int impressions = record.indexOf(QStringLiteral("YesInpCnt"));

    while (rows.next()) {
        const int row = grid.AppendRow();
        // The header is row 0, so data rows 2, 4, 6 are shaded and the first one, row 1, is not.
        if (row % 2 == 0) {
            for (int column = layout.FirstShaded; column <= layout.LastShaded; ++column)
                grid.SetBackground(row, column, ReportFormats::EvenRowShade);
        }
        // Blanking compares the text after the cell is written: Money and Count both write zero as
        // a bare "0", while a zero rate reads "0.00%" and would not match.
        for (int column = 0; column < columnCount; ++column) {
            WriteCell(grid, row, column, layout.Columns[column].ColumnKind, rows, fields[column], clicks,
                      impressions);
            // The number stays: only the text of a zero is emptied.
            if (column >= layout.FirstZeroEmptied && column <= layout.LastZeroEmptied &&
                grid.Text(row, column) == u'0')
                grid.SetText(row, column, QString());
        }
        // Set inside the loop, so a view without data rows keeps the Cleared notice from Reset.
        grid.NoticeKind = ReportGrid::Notice::IncludesUnconfirmed;
    }
    return grid;
}

Column Money(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Money, QString::fromLatin1(field), width};
}

Column Count(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Count, QString::fromLatin1(field), width};
}

Column Rate(int width) {
    return {QStringLiteral("クリック率"), Kind::Rate, QString(), width};
}

Column Name(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Text, QString::fromLatin1(field), width};
}

// Goes last in a layout, because ProgramDetail::ForRow takes the ProID from the grid's last
// column.
Column HiddenKey() {
    return {QString(), Kind::Hidden, QStringLiteral("ProID"), 0};
}

} // namespace

// With the design width 7935 and 8500 for the others the difference is -565, so the result is
// 1500; a grid of 12000 gives 3500.
int FirstColumnWidth(int gridWidth, int otherColumnsWidth) {
    return std::max(gridWidth - otherColumnsWidth, 1500);
}

ReportGrid BuildMonthByDayView(StoreDb& store, const QString& monthPattern) {
    const PeriodList::TextRange month = PeriodList::PrefixRange(monthPattern);
    QSqlQuery rows = store.Run(QStringLiteral("SELECT * FROM QADateMaster WHERE ActDate >= ? AND ActDate < ? "
                                              "ORDER BY ActDate"),
                               {month.Low, month.High});
    // The fixed date column is left out of the shading, and the rate in column 8 is shaded but not
    // blanked.
    const ViewLayout layout{.Columns = {Name("年月日", "ActDate", 1100), Money("今月確定", "Uriage", 1100),
                                        Money("昨日売上", "YesUri", 1100),
                                        Money("未確定", "MikakuteiUri", 1100),
                                        Count("個数", "YesUriCnt", 1100), Count("Read", "YesReadCnt", 1100),
                                        Count("クリック数", "YesClickCnt", 1100),
                                        Count("表示回数", "YesInpCnt", 1100), Rate(1100)},
                            .FixedColumns = 1,
                            .FirstShaded = 1,
                            .LastShaded = 8,
                            .FirstZeroEmptied = 1,
                            .LastZeroEmptied = 7};
    return Build(layout, rows);
}

ReportGrid BuildMonthByProgramView(StoreDb& store, const QString& monthPattern, int gridWidth) {
    const PeriodList::TextRange month = PeriodList::PrefixRange(monthPattern);
    QSqlQuery rows = store.Run(QStringLiteral("SELECT * FROM QAADTotal WHERE ActYM >= ? AND ActYM < ?"),
                               {month.Low, month.High});
    // The seven visible figure columns take 7 x 1150 = 8050 twips, so the 8500 passed here leaves
    // 450 over once the first column is above its minimum. Shading stops at 7 because column 8 is
    // the hidden key.
    const ViewLayout layout{.Columns = {Name("広告名", "ProName", FirstColumnWidth(gridWidth, 8500)),
                                        Money("売上(確定)", "Reward", 1150),
                                        Money("売上(未含)", "YesUri", 1150), Count("個数", "YesUriCnt", 1150),
                                        Count("Read", "YesReadCnt", 1150),
                                        Count("クリック数", "YesClickCnt", 1150),
                                        Count("表示回数", "YesInpCnt", 1150), Rate(1150), HiddenKey()},
                            .FixedColumns = 0,
                            .FirstShaded = 0,
                            .LastShaded = 7,
                            .FirstZeroEmptied = 1,
                            .LastZeroEmptied = 6};
    return Build(layout, rows);
}

ReportGrid BuildDayByProgramView(StoreDb& store, const QString& date, int gridWidth) {
    QSqlQuery rows = store.Run(QStringLiteral("SELECT * FROM QADayReport WHERE ActDate = ?"), {date});
    // One money column more than in the month view moves the end of both ranges up by one.
    const ViewLayout layout{.Columns = {Name("広告名", "ProName", FirstColumnWidth(gridWidth, 10000)),
                                        Money("今月確定", "Uriage", 1150), Money("昨日売上", "YesUri", 1150),
                                        Money("未確定累計", "MikakuteiUri", 1150),
                                        Count("個数", "YesUriCnt", 1150), Count("Read", "YesReadCnt", 1150),
                                        Count("クリック数", "YesClickCnt", 1150),
                                        Count("表示回数", "YesInpCnt", 1150), Rate(1150), HiddenKey()},
                            .FixedColumns = 0,
                            .FirstShaded = 0,
                            .LastShaded = 8,
                            .FirstZeroEmptied = 1,
                            .LastZeroEmptied = 7};
    return Build(layout, rows);
}

} // namespace ReportViews
