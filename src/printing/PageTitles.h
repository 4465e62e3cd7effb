#pragma once

#include <QString>

// The two selections of the report window that name what a page shows.
struct PageTitles {
    QString PeriodItemText; // the period list's item; a month item ends in 13 spaces and its YMID
    QString DayItemText;    // the sub-view list's item, empty when none is selected

    // The month label of a month item is its first ten characters, padded with spaces.
    QString Title() const { return PeriodItemText.left(10) + QLatin1Char(' ') + DayItemText; }
};
