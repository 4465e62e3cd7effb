/*
 * Turns a report grid into the names and numbers a chart draws. For checks the name and value
 * columns, then hands the grid to TopRows for horizontal bars or to Periods for upright ones; both
 * take row 0 as the headings and pass over summary rows. Names and Values grow together, one entry
 * per bar, and Tooltip later reads them by the same index.
 */
#include "charts/ChartData.h"

#include "reports/ReportFormats.h"
#include "reports/ReportGrid.h"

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
    QHash<QString, int> uses;
    for (const Row& row : rows)
        ++uses[row.Name];
    QStringList names;
    QSet<QString> taken{ReportChartData::OthersName};
    for (const Row& row : rows) {
        QString name = row.Name;
        // Two rows named A with keys 1 and 2 become "A (1)" and "A (2)"; an empty name with key 7
        // is trimmed to "(7)".
        if (name.isEmpty() || uses.value(name) > 1 || name == ReportChartData::OthersName)
            name = QStringLiteral("%1 (%2)").arg(name, row.Key).trimmed();
        // A name made with a key can still equal another row's, so marks are added until it is
        // free.
        while (taken.contains(name))
            name += u'\'';
        taken.insert(name);
        names.append(name);
    }
    return names;
}

// One bar per data row in the grid's order (or the reverse), summary rows left out.
ChartData Periods(const ReportGrid& grid, const ChartShape& shape) {
    ChartData chart;
    const bool line = shape.Kind == ChartShape::Form::ColumnsWithLine && shape.LineColumn >= 0;
    chart.Form = line ? ChartData::Shape::ColumnsWithLine : ChartData::Shape::Columns;
    chart.ValuesName = grid.Text(0, shape.ValueColumn);
    chart.LineName = line ? grid.Text(0, shape.LineColumn) : QString();
    chart.LineOnOwnAxis = line && shape.LineOnOwnAxis;
    for (int index = 1; index < grid.RowCount(); ++index) {
        // Row 0 is the heading, so with four rows a newest-first grid is read 3, 2, 1, which puts
        // the oldest on the left.
        const int row = shape.NewestFirst ? grid.RowCount() - index : index;
        const auto value = grid.Number(row, shape.ValueColumn);
        if (grid.IsSummaryRow(row) || !value)
            continue;
        chart.Names.append(grid.Text(row, shape.NameColumn));
        chart.Values.append(*value);
        // A missing figure counts as 0 here, since skipping it would shift the later points off
        // their bars.
        if (line)
            chart.LineValues.append(grid.Number(row, shape.LineColumn).value_or(0));
    }
    return chart;
}

ChartData TopRows(const ReportGrid& grid, const ChartShape& shape) {
    std::vector<Row> rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.IsSummaryRow(row))
            continue;
        // A program of nothing draws no bar: its name would stand beside an empty line, and a
        // day's view holds hundreds of them in an その他 of nothing.
        if (const auto value = grid.Number(row, shape.ValueColumn); value && *value != 0)
            rows.push_back({grid.Text(row, shape.NameColumn), grid.Text(row, shape.KeyColumn), *value});
    }
    // Equal values keep the grid's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Value > b.Value; });
    ChartData chart;
    chart.Form = ChartData::Shape::Bars;
    chart.ValuesName = grid.Text(0, shape.ValueColumn);
    const std::size_t shown = std::min<std::size_t>(rows.size(), ReportChartData::LargestPrograms);
    // Summed before the resize below drops these rows: of 25 rows, 20 stay and 5 are added up.
    // With 20 or fewer the range is empty.
    const double others = std::accumulate(rows.begin() + static_cast<std::ptrdiff_t>(shown), rows.end(), 0.0,
                                          [](double sum, const Row& row) { return sum + row.Value; });
    const bool hasOthers = rows.size() > shown;
    const int othersCount = static_cast<int>(rows.size() - shown);
    rows.resize(shown);
    chart.Names = DistinctNames(rows);
    for (const Row& row : rows)
        chart.Values.append(row.Value);
    if (hasOthers) {
        chart.OthersCount = othersCount;
        chart.Names.append(ReportChartData::OthersName);
        chart.Values.append(others);
    }
    return chart;
}

} // namespace

QString ChartData::Tooltip(int index, bool line) const {
    const QList<double>& values = line ? LineValues : Values;
    // LineValues is empty in a chart without a line, so the index is checked against both lists.
    if (index < 0 || index >= Names.size() || index >= values.size())
        return QString();
    return QStringLiteral("%1\n%2: %3円")
        .arg(Names.at(index), line ? LineName : ValuesName,
             ReportFormats::Money(static_cast<std::int64_t>(std::llround(values.at(index)))));
}

namespace ReportChartData {

ChartData For(const ReportGrid& grid, const QString& title, const ChartShape& shape) {
    ChartData chart;
    // A name or value column outside the grid, or a kind of None, leaves a chart with its title
    // and no bars, for which IsEmpty is true.
    const bool columns = shape.ValueColumn >= 0 && shape.ValueColumn < grid.ColumnCount() &&
                         shape.NameColumn >= 0 && shape.NameColumn < grid.ColumnCount();
    if (columns && shape.Kind == ChartShape::Form::Bars)
        chart = TopRows(grid, shape);
    else if (columns && shape.Kind != ChartShape::Form::None)
        chart = Periods(grid, shape);
    chart.Title = title;
    return chart;
}

} // namespace ReportChartData
