#pragma once

#include "printing/PageSetup.h"
#include "printing/PageTitles.h"

class QPrinter;
class ReportGrid;

// Prints pages of a report grid on a printer, one print document for the whole range.
class ReportPrintJob {
public:
    enum class Outcome { Printed, NothingToPrint, NotStarted };

    ReportPrintJob(const ReportGrid& grid, PageTitles titles, PageChoices choices);

    // Pages first to last, counted from 1. A range with no page of the report prints nothing, so no
    // empty sheet or empty file comes out.
    Outcome Print(QPrinter& printer, int firstPage, int lastPage) const;
    Outcome PrintAll(QPrinter& printer) const;

    int PagesPrinted() const { return Printed; }

private:
    const ReportGrid& Grid;
    PageTitles Titles;
    PageChoices Choices;
    mutable int Printed = 0;
};
