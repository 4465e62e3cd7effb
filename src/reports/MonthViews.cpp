/*
 * Builds the report grids of a month by day, a month by program and a day by program. Each public
 * builder binds its query and describes its columns in a ViewLayout; Build then does the shared
 * work. It sets up the header, turns each query row into a grid row through WriteCell, sorts the
 * rows when the layout names a group, and shades alternate rows last. The text and the number of a
 * cell are stored apart, so a zero that is not shown still counts as 0 in the sort.
 */
#include "reports/MonthViews.h"

#include "reports/PeriodList.h"
#include "reports/ReportFormats.h"
#include "store/SqliteStatement.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace ReportViews {

namespace {

using Kind = ReportGrid::ColumnKind;

// One column of a view. Field is kept as a bare pointer, so the text must outlive the layout; the
// builders pass string literals.
struct Column {
    QString Header;
    Kind ColumnKind;
    const char* Field; // the query column; null for the click rate
    int Width;
};

// What sets one view apart from another. The column ranges count from 0 and include both ends:
// FirstZeroEmptied 1 with LastZeroEmptied 7 empties the zeros of columns 1 to 7.
struct ViewLayout {
    std::vector<Column> Columns;
    int FixedColumns;
    int FirstShaded;
    int LastShaded;
    int FirstZeroEmptied;
    int LastZeroEmptied;
    // Rows that the query gives in its key order and the view shows largest first: within each
    // group (the query column's value, in the query's order) the larger figures of these columns
    // first, in turn; equal figures keep the query's order.
    const char* Group = nullptr;
    // Column numbers of the grid, not query fields; used only when Group is set.
    std::vector<int> LargestFirst = {};
};

// Orders the data rows as the layout says; groups holds each data row's group number, rising.
void OrderLargestFirst(ReportGrid& grid, const std::vector<int>& groups, const std::vector<int>& columns) {
    // The figures are copied into one flat list, row after row, so that the sort need not go
    // through the grid's checked access at each comparison: the i-th figure of data row a is at a
    // * width + i.
    const size_t width = columns.size();
    std::vector<std::int64_t> figures;
    figures.reserve(groups.size() * width);
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (const int column : columns)
            figures.push_back(grid.Whole(row, column).value_or(0));
    }
    // Data rows are numbered from 0 here, and groups must hold one entry for each of them.
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    // Groups 0, 0, 1 with figures 100, 300, 50 give the order 1, 0, 2: the group decides first,
    // then the larger figure, and the stable sort leaves full ties as they came.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (groups[a] != groups[b])
            return groups[a] < groups[b];
        for (size_t i = 0; i < width; ++i) {
            const std::int64_t x = figures[a * width + i];
            const std::int64_t y = figures[b * width + i];
            if (x != y)
                return x > y;
        }
        return false;
    });
    // Turns data row numbers into grid rows, since grid row 0 is the header: 1, 0, 2 becomes 2, 1,
    // 3.
    for (int& row : order)
        ++row;
    grid.ReorderRows(1, order);
}

// The texts of the figures below 1,000, each made once a view and shared by the cells that show
// it: counts are mostly small, and a shared text costs a view of thousands of rows no allocation.
class FigureTexts {
public:
    // Values outside 0 to 999 are formatted anew on each call, which also keeps the index into
    // Texts in range. Inside that range Money and Count read the same, so one text serves both
    // kinds.
    QString Of(std::int64_t value, Kind kind) {
        if (value < 0 || value >= Shared)
            return kind == Kind::Money ? ReportFormats::Money(value) : QString::number(value);
        QString& text = Texts[static_cast<size_t>(value)];
        // A null text marks a figure not made yet; the text for 0 is "0", which is not null.
        if (text.isNull())
            text = QString::number(value);
        return text;
    }

private:
    static constexpr std::int64_t Shared = 1000; // below it a sum has no thousands separator
    std::vector<QString> Texts = std::vector<QString>(Shared);
};

// Writes one cell's text and, for a figure, its number; a text "0" stays empty where zeros are
// emptied (the number stays).
void WriteCell(ReportGrid& grid, int row, int column, Kind kind, const SqliteStatement& rows, int field,
               int clicksField, int impressionsField, bool emptyZero, FigureTexts& figures) {
    switch (kind) {
    case Kind::Text:
    case Kind::Hidden: {
        QString text = rows.Text(field);
        if (!emptyZero || text != u'0')
            grid.SetText(row, column, std::move(text));
        return;
    }
    case Kind::Money:
    case Kind::Count: {
        const std::int64_t value = rows.Integer(field);
        // The number is stored even when the text stays empty, so a reader of Whole finds 0 and
        // not a missing figure.
        grid.SetWhole(row, column, value);
        if (!emptyZero || value != 0)
            grid.SetText(row, column, figures.Of(value, kind));
        return;
    }
    case Kind::Rate: {
        // A rate has no field of its own and is worked out from the row's clicks and impressions.
        // It takes no notice of emptyZero: without clicks it shows "0.00%".
        const std::int64_t clicks = rows.Integer(clicksField);
        const std::int64_t impressions = rows.Integer(impressionsField);
        grid.SetPercent(row, column, ReportFormats::ClickRatePercent(clicks, impressions));
        grid.SetText(row, column, ReportFormats::ClickRate(clicks, impressions));
        return;
    }
    }
}

// Takes a statement that is already bound and reads it to its end. The query must give every Field
// of the layout as well as YesClickCnt and YesInpCnt, which are looked up by name in all views.
ReportGrid Build(const ViewLayout& layout, SqliteStatement& rows) {
    const int columnCount = static_cast<int>(layout.Columns.size());
    ReportGrid grid;
    grid.Reset(1, columnCount, layout.FixedColumns);
    for (int column = 0; column < columnCount; ++column) {
        grid.SetText(0, column, layout.Columns[column].Header);
        grid.SetColumnWidth(column, layout.Columns[column].Width);
        grid.SetColumnKind(column, layout.Columns[column].ColumnKind);
    }
    // Reset aligned every column to the right; the first one holds a name or a date, which reads
    // from the left.
    grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);

    std::vector<int> fields;
    // The rate column gets -1, which WriteCell does not use for that kind.
    for (const Column& column : layout.Columns)
        fields.push_back(column.Field ? rows.ColumnIndex(column.Field) : -1);
    const int clicks = rows.ColumnIndex("YesClickCnt");
    const int impressions = rows.ColumnIndex("YesInpCnt");
    const int groupField = layout.Group ? rows.ColumnIndex(layout.Group) : -1;
    std::vector<int> groups;
    QByteArray group;
    FigureTexts figures;

    while (rows.Next()) {
        const int row = grid.AppendRow();
        if (groupField >= 0) {
            const QByteArrayView value = rows.Utf8(groupField);
            // The number rises by one whenever the value differs from the row before: "2024/05",
            // "2024/05", "2024/06" give 0, 0, 1. The rows of a group must therefore arrive
            // together.
            groups.push_back(groups.empty() ? 0 : groups.back() + (value != group ? 1 : 0));
            // A copy is kept because the next row may replace the bytes that value points at.
            if (value != group)
                group = value.toByteArray();
        }
        for (int column = 0; column < columnCount; ++column)
            WriteCell(grid, row, column, layout.Columns[column].ColumnKind, rows, fields[column], clicks,
                      impressions, column >= layout.FirstZeroEmptied && column <= layout.LastZeroEmptied,
                      figures);
        // Set only when a row was read, so a view without rows keeps the Cleared notice from
        // Reset.
        grid.NoticeKind = ReportGrid::Notice::IncludesUnconfirmed;
    }
    // Sorting comes before shading because ReorderRows moves backgrounds along with their cells,
    // which would break up the alternating bands.
    if (groupField >= 0)
        OrderLargestFirst(grid, groups, layout.LargestFirst);
    for (int row = 2; row < grid.RowCount(); row += 2) {
        for (int column = layout.FirstShaded; column <= layout.LastShaded; ++column)
            grid.SetBackground(row, column, ReportFormats::EvenRowShade);
    }
    return grid;
}

Column Money(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Money, field, width};
}

Column Count(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Count, field, width};
}

Column Rate(int width) {
    return {QStringLiteral("クリック率"), Kind::Rate, nullptr, width};
}

Column Name(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Text, field, width};
}

// Stands last in the views by program, where GridProgramDetail::ForRow looks for the ProID.
Column HiddenKey() {
    return {QString(), Kind::Hidden, "ProID", 0};
}

} // namespace

// With 8500 for the other columns, a grid 12000 wide leaves 3500, while the design width of 7935
// leaves less than nothing and so gives 1500.
int FirstColumnWidth(int gridWidth, int otherColumnsWidth) {
    return std::max(gridWidth - otherColumnsWidth, 1500);
}

ReportGrid BuildMonthByDayView(StoreDb& store, const QString& monthPattern) {
    const PeriodList::TextRange month = PeriodList::PrefixRange(monthPattern);
    SqliteStatement rows(SqliteHandle(store),
                         "SELECT * FROM QADateMaster WHERE ActDate >= ? AND ActDate < ? ORDER BY ActDate");
    rows.Bind(1, month.Low).Bind(2, month.High);
    // Column 0, the date, lies outside the shaded range, and column 8, the rate, outside the
    // emptied one.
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
    // QAADTotal's rows in their key order, ordered here as the view orders them: SQLite's sorter
    // took half of the view's time for a big site's month, and the key order needs none.
    SqliteStatement rows(SqliteHandle(store),
                         "SELECT * FROM QAADTotal WHERE ActYM >= ? AND ActYM < ? ORDER BY ActYM, ProID");
    rows.Bind(1, month.Low).Bind(2, month.High);
    // The seven columns between the name and the key take 7 * 1150 = 8050 of the 8500 set aside.
    // The key, column 8, lies past both ranges. Within a month the rows go by Reward, then by
    // YesUri.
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
                            .LastZeroEmptied = 6,
                            .Group = "ActYM",
                            .LargestFirst = {1, 2}};
    return Build(layout, rows);
}

ReportGrid BuildDayByProgramView(StoreDb& store, const QString& date, int gridWidth) {
    SqliteStatement rows(SqliteHandle(store), "SELECT * FROM QADayReport WHERE ActDate = ?");
    rows.Bind(1, date);
    // No Group is named, so the rows stay in the order the query gives them. Eight columns of 1150
    // take 9200 of the 10000 set aside, and the key is column 9.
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
