#pragma once

#include "views/ReportView.h"

#include <QString>
#include <QStringList>

class StoreDb;

// A view with its arguments, as the tool's words name it, or why the words name none.
struct ViewChoice {
    const ReportView* View = nullptr;
    ViewArguments Arguments;
    QString Message; // in Japanese, naming the word at fault; empty for a view

    // words: the view's name, its arguments and its flag, as the tool takes them.
    static ViewChoice Parse(const QStringList& words);
    // The same choice of a view that takes no argument.
    static ViewChoice Of(ReportView::Kind kind, ViewArguments arguments = {});

    // The grid, with the period named as the store names it; throws StoreError.
    ReportGrid Build(StoreDb& store, int gridWidth);
    QString Title() const { return View->Title(Arguments); }
    ViewPageTitles PageTitles() const { return View->PageTitles(Arguments); }
    ChartShape Chart(const ReportGrid& grid) const { return View->Chart(grid, Arguments); }
    PrintColumns Print() const { return View->Print(Arguments); }
};

namespace ViewWords {

// yyyymm of a month of the calendar.
bool IsYearMonth(const QString& text);
// yyyy/mm/dd of a day of the calendar.
bool IsDate(const QString& text);

} // namespace ViewWords
