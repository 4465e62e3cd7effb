#pragma once

#include "program/Settings.h"
#include "reports/ReportGrid.h"
#include "reports/ViewShape.h"

#include <QString>
#include <QStringList>
#include <functional>

class StoreDb;

// What a view is given besides the store: the month, the date or the service that it shows, as the
// report window's selections or the tool's arguments name them.
struct ViewArguments {
    QString Month;   // yyyymm
    QString Date;    // yyyy/mm/dd
    QString Service; // an AFID
    bool Flag = false;
    // When an ending is told, from perukion.ini.
    EndingRules Endings;
    // The period's own name in the store ("2005年01月", "2004年11月以前"); empty when the store
    // has no such period, and then the month's name is made from its digits.
    QString PeriodName;
};

// The two texts that head a view's printed pages: the period list's item and the sub-view's item.
struct ViewPageTitles {
    QString PeriodItemText;
    QString DayItemText;
};

// One view of the report grid and everything every output needs to know of it: how to build its
// grid, how it is named, how the tool spells it, how it is charted and printed. The table of them
// is ReportViewTable.
struct ReportView {
    enum class Kind {
        MonthTotals,
        ProgramTotals,
        MonthByDay,
        MonthByProgram,
        DayByProgram,
        AllServices,
        ServiceMonth,
        Endings,
    };
    // What the tool's arguments after the view's name are, in order.
    enum class Argument { Month, Date, Service };
    // Where the report window offers the view: a fixed item of the period list, a fixed item of a
    // month's sub-view list, each of a month's dates, or elsewhere (its own window).
    enum class Place { PeriodList, MonthList, MonthDates, Elsewhere };

    Kind ViewKind = Kind::MonthTotals;
    QString CliName = {};
    QList<Argument> Arguments = {};
    QString FlagName = {}; // an optional flag after the arguments ("--years"), empty for none
    Place ListPlace = Place::Elsewhere;
    QString ItemText = {}; // the report window's list item, for a fixed item
    // What a window says over the view's grid when it has no rows; empty to say nothing.
    QString EmptyText = {};

    // Throws StoreError. gridWidth, in twips, sizes the stretched name column of the views by program.
    std::function<ReportGrid(StoreDb& store, const ViewArguments& arguments, int gridWidth)> Build;
    // What names the view in a window's chart, a file's sheet and a saved image.
    std::function<QString(const ViewArguments& arguments)> Title;
    std::function<ViewPageTitles(const ViewArguments& arguments)> PageTitles;
    // The chart of a grid the view built.
    std::function<ChartShape(const ReportGrid& grid, const ViewArguments& arguments)> Chart;
    std::function<PrintColumns(const ViewArguments& arguments)> Print;

    // The tool's spelling: "month-days YYYYMM", "services [--years]".
    QString Syntax() const;
};
