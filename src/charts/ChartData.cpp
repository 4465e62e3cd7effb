/*
 * Turns a report grid into the names and numbers of a chart. The grid carries no type tag: For
 * recognises the report by its header texts in row 0 and picks one of three builders, which read
 * the data from row 1 on. The lists they fill run in parallel, one entry per bar, and Tooltip
 * later reads them by the same index. A grid with unknown headers yields a chart with nothing but
 * its title.
 */
#include "charts/ChartData.h"

#include "reports/ReportFormats.h"
#include "reports/ReportGrid.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

struct Row {
    QString Name;
    QString Key;
    double Value;
};

// Bar names must differ: a name that two programs share, an empty one, or the name of the bar of
// the rest takes the program's key.
QStringList DistinctNames(const std::vector<Row>& rows) {
    // Counted over all rows first, so that the first of two equal names gets its key as well, not
    // just the second.
    QHash<QString, int> uses;
    for (const Row& row : rows)
        ++uses[row.Name];
    QStringList names;
    // Seeding the set with the name of the rest keeps a row from ending up with it.
    QSet<QString> taken{ReportChartData::OthersName};
    for (const Row& row : rows) {
        QString name = row.Name;
        // Two rows named X with keys 12 and 15 become "X (12)" and "X (15)"; an empty name with
        // key 12 becomes "(12)" once trimmed.
        if (name.isEmpty() || uses.value(name) > 1 || name == ReportChartData::OthersName)
            name = QStringLiteral("%1 (%2)").arg(name, row.Key).trimmed();
        // Rows that share both name and key still collide here; the second "X (12)" becomes "X
        // (12)'".
        while (taken.contains(name))
            name += u'\'';
        taken.insert(name);
        names.append(name);
    }
    return names;
}

// A negative lineColumn means bars without a line; LineName and LineValues then stay empty.
ChartData Periods(const ReportGrid& grid, int nameColumn, int valueColumn, int lineColumn) {
    ChartData chart;
    chart.Form = lineColumn < 0 ? ChartData::Shape::Columns : ChartData::Shape::ColumnsWithLine;
    chart.ValuesName = grid.Text(0, valueColumn);
    chart.LineName = lineColumn < 0 ? QString() : grid.Text(0, lineColumn);
    for (int row = 1; row < grid.RowCount(); ++row) {
        const auto value = grid.Number(row, valueColumn);
        // The test is for a missing number, so a period with a value of 0 keeps its bar.
        if (row == grid.TotalRow() || !value)
            continue;
        chart.Names.append(grid.Text(row, nameColumn));
        chart.Values.append(*value);
        // A missing line value counts as 0 rather than being left out, which would shift the later
        // points against their bars.
        if (lineColumn >= 0)
            chart.LineValues.append(grid.Number(row, lineColumn).value_or(0));
    }
    return chart;
}

ChartData TopPrograms(const ReportGrid& grid) {
    const int key = grid.ColumnCount() - 1;
    std::vector<Row> rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (const auto value = grid.Number(row, 1))
            rows.push_back({grid.Text(row, 0), grid.Text(row, key), *value});
    }
    // Stable, so programs with equal values keep their order in the grid.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Value > b.Value; });
    ChartData chart;
    chart.Form = ChartData::Shape::Bars;
    chart.ValuesName = grid.Text(0, 1);
    const std::size_t shown = std::min<std::size_t>(rows.size(), ReportChartData::LargestPrograms);
    // Summed before the resize below drops these rows. With a limit of 10 and 13 rows, the last
    // three would be added up.
    const double others = std::accumulate(rows.begin() + static_cast<std::ptrdiff_t>(shown), rows.end(), 0.0,
                                          [](double sum, const Row& row) { return sum + row.Value; });
    const bool hasOthers = rows.size() > shown;
    rows.resize(shown);
    // Named after the cut, so a name shared only with a program in the rest stays without its key.
    chart.Names = DistinctNames(rows);
    for (const Row& row : rows)
        chart.Values.append(row.Value);
    if (hasOthers) {
        chart.Names.append(ReportChartData::OthersName);
        chart.Values.append(others);
    }
    return chart;
}

int ColumnHeaded(const ReportGrid& grid, const QString& header) {
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        if (grid.Text(0, column) == header)
            return column;
    }
    return -1;
}

// The all-services grid: its months newest first, each year's total and A8's several-months
// period among them. The chart shows the months alone, oldest on the left: the yen confirmed as
// bars and the yen pending as a line.
ChartData AllServiceMonths(const ReportGrid& grid, int confirmed, int pending) {
    // Lets "2024年05月" through, but not "2024年" or a longer text that merely contains a month.
    static const QRegularExpression month(QStringLiteral("^\\d{4}年\\d{2}月$"));
    ChartData chart;
    chart.Form = ChartData::Shape::ColumnsWithLine;
    chart.ValuesName = grid.Text(0, confirmed);
    chart.LineName = grid.Text(0, pending);
    for (int row = grid.RowCount() - 1; row >= 1; --row) {
        if (!month.match(grid.Text(row, 0)).hasMatch())
            continue;
        chart.Names.append(grid.Text(row, 0));
        // Unlike in Periods, a month without a number stays in the chart as 0.
        chart.Values.append(grid.Number(row, confirmed).value_or(0));
        chart.LineValues.append(grid.Number(row, pending).value_or(0));
    }
    return chart;
}

} // namespace

QString ChartData::Tooltip(int index, bool line) const {
    const QList<double>& values = line ? LineValues : Values;
    // The second size check matters for a chart without a line, where the index fits Names but
    // LineValues is empty.
    if (index < 0 || index >= Names.size() || index >= values.size())
        return QString();
    return QStringLiteral("%1\n%2: %3円")
        .arg(Names.at(index), line ? LineName : ValuesName,
             ReportFormats::Money(static_cast<std::int64_t>(std::llround(values.at(index)))));
}

namespace ReportChartData {

ChartData For(const ReportGrid& grid, const QString& title) {
    ChartData chart;
    const QString first = grid.Text(0, 0);
    const int allConfirmed = ColumnHeaded(grid, QStringLiteral("確定合計"));
    const int allPending = ColumnHeaded(grid, QStringLiteral("未確定合計"));
    // Tested before the plain 年月 case, which would otherwise catch this grid too. Column 0 holds
    // 年月 itself and -1 means not found, so a real match is above 0.
    if (first == QStringLiteral("年月") && allConfirmed > 0 && allPending > 0)
        chart = AllServiceMonths(grid, allConfirmed, allPending);
    else if (first == QStringLiteral("年月"))
        chart = Periods(grid, 0, 1, -1);
    else if (first == QStringLiteral("年月日"))
        chart = Periods(grid, 0, 2, 1);
    else if (first == QStringLiteral("広告名"))
        chart = TopPrograms(grid);
    // Set last, because the assignments above replace the whole chart.
    chart.Title = title;
    return chart;
}

} // namespace ReportChartData
