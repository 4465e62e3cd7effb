#pragma once

#include "reports/ViewShape.h"

#include <QList>
#include <QString>
#include <QStringList>

class ReportGrid;

// What the chart of a view draws, taken from the view's grid alone: its names and numbers, never
// its display texts read back.
struct ChartData {
    enum class Shape {
        Columns,         // one upright bar per period or day, oldest on the left
        Bars,            // horizontal bars, the largest first
        ColumnsWithLine, // a day's sales as bars, the month's running confirmed figure as a line
    };

    QString Title;
    Shape Form = Shape::Columns;
    QStringList Names; // one per bar, in order, each distinct
    QList<double> Values;
    QString ValuesName; // the figure the bars show, as the grid heads it
    QList<double> LineValues;
    QString LineName;
    bool LineOnOwnAxis = false; // the line has a scale of its own, on the right
    int OthersCount = 0;        // the rows in the last bar, その他; 0 when there is none

    bool HasOthers() const { return OthersCount > 0; }

    bool IsEmpty() const { return Names.isEmpty(); }
    // The exact figure and its name, for the bar or line point at index.
    QString Tooltip(int index, bool line) const;
};

namespace ReportChartData {

constexpr int LargestPrograms = 20;
inline const QString OthersName = QStringLiteral("その他");
inline const QString NoData = QStringLiteral("データがありません。");

// The chart of a view's grid, in the shape its entry in the table of views gives; the figures are the
// grid's numbers, the names its texts.
ChartData For(const ReportGrid& grid, const QString& title, const ChartShape& shape);

} // namespace ReportChartData
