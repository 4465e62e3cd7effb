#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which names a chart's category axis can show so that each is read whole and none runs into
// another: a program's name cut past 24 full-width characters, and the names of periods or days
// thinned to what the plot's width holds.
namespace AxisLabels {

// Full-width characters count one, half-width ones a half.
constexpr double LongestName = 24;

// The name as the axis shows it: whole, or cut with "…" past LongestName characters.
QString ShortName(const QString& name);

struct Naming {
    QList<int> Bars;
    // The years alone are named, by their year ("2005年"), for want of room for the months.
    bool YearsOnly = false;
};

// The bars that are named under a plot of the given width, when a name takes labelWidth and a
// year's name yearWidth: every bar when all fit; otherwise the first bar and every year's first
// (the first of the bars whose first four characters, the year, differ from the bar before), then
// every few bars between them where there is room, the rest as ticks alone.
Naming Named(const QStringList& names, double labelWidth, double yearWidth, double plotWidth);
// The name of a bar that stands for its year: its first five characters ("2005年").
QString YearName(const QString& name);

} // namespace AxisLabels
