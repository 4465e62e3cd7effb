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

enum class Kind { Text, Money, Count, ClickRate, Key };

struct Column {
    QString Header;
    Kind ColumnKind;
    QString Field; // the query column; empty for the click rate
    int Width;
};

struct ViewLayout {
    std::vector<Column> Columns;
    int FixedColumns;
    int FirstShaded;
    int LastShaded;
    int FirstZeroEmptied;
    int LastZeroEmptied;
};

QString CellText(const Column& column, const QSqlQuery& row, int field, int clicksField,
                 int impressionsField) {
    switch (column.ColumnKind) {
    case Kind::Text:
    case Kind::Key:
        return StoreValue::TextOrEmpty(row.value(field));
    case Kind::Money:
        return ReportFormats::Money(StoreValue::WholeOrZero(row.value(field)));
    case Kind::Count:
        return QString::number(StoreValue::WholeOrZero(row.value(field)));
    case Kind::ClickRate:
        return ReportFormats::ClickRate(StoreValue::WholeOrZero(row.value(clicksField)),
                                        StoreValue::WholeOrZero(row.value(impressionsField)));
    }
    return QString();
}

ReportGrid Build(const ViewLayout& layout, QSqlQuery& rows) {
    const int columnCount = static_cast<int>(layout.Columns.size());
    ReportGrid grid;
    grid.Reset(1, columnCount, layout.FixedColumns);
    for (int column = 0; column < columnCount; ++column) {
        grid.SetText(0, column, layout.Columns[column].Header);
        grid.SetColumnWidth(column, layout.Columns[column].Width);
    }
    grid.SetColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);

    const QSqlRecord record = rows.record();
    std::vector<int> fields;
    for (const Column& column : layout.Columns)
        fields.push_back(column.Field.isEmpty() ? -1 : record.indexOf(column.Field));
    const int clicks = record.indexOf(QStringLiteral("YesClickCnt"));
    const int impressions = record.indexOf(QStringLiteral("YesInpCnt"));

    while (rows.next()) {
        const int row = grid.AppendRow();
        if (row % 2 == 0) {
            for (int column = layout.FirstShaded; column <= layout.LastShaded; ++column)
                grid.SetBackground(row, column, ReportFormats::EvenRowShade);
        }
        for (int column = 0; column < columnCount; ++column) {
            QString text = CellText(layout.Columns[column], rows, fields[column], clicks, impressions);
            if (column >= layout.FirstZeroEmptied && column <= layout.LastZeroEmptied && text == u'0')
                text.clear();
            grid.SetText(row, column, text);
        }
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
    return {QStringLiteral("クリック率"), Kind::ClickRate, QString(), width};
}

Column Name(const char* header, const char* field, int width) {
    return {QString::fromUtf8(header), Kind::Text, QString::fromLatin1(field), width};
}

Column HiddenKey() {
    return {QString(), Kind::Key, QStringLiteral("ProID"), 0};
}

} // namespace

int FirstColumnWidth(int gridWidth, int otherColumnsWidth) {
    return std::max(gridWidth - otherColumnsWidth, 1500);
}

ReportGrid BuildMonthByDayView(StoreDb& store, const QString& monthPattern) {
    const PeriodList::TextRange month = PeriodList::PrefixRange(monthPattern);
    QSqlQuery rows = store.Run(QStringLiteral("SELECT * FROM QADateMaster WHERE ActDate >= ? AND ActDate < ? "
                                              "ORDER BY ActDate"),
                               {month.Low, month.High});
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
