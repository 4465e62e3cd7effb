#include "printing/ReportPrintJob.h"

#include "printing/ReportPageRenderer.h"
#include "reports/ReportGrid.h"

#include <QPainter>
#include <QPrinter>

ReportPrintJob::ReportPrintJob(const ReportGrid& grid, PageTitles titles, PageChoices choices)
    : Grid(grid), Titles(std::move(titles)), Choices(std::move(choices)) {}

ReportPrintJob::Outcome ReportPrintJob::Print(QPrinter& printer, int firstPage, int lastPage) const {
    Printed = 0;
    const int dataRows = Grid.RowCount() - 1;
    const auto geometry = PageSetup::SetUpPage(printer, Choices, dataRows);
    const ReportPageRenderer renderer(Grid, Titles, Choices.FontName);
    if (!geometry || firstPage > lastPage || !renderer.CanRender(*geometry, firstPage) ||
        !renderer.CanRender(*geometry, lastPage))
        return Outcome::NothingToPrint;

    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome::NotStarted;
    const QSizeF dotsPerInch(printer.logicalDpiX(), printer.logicalDpiY());
    for (int page = firstPage; page <= lastPage; ++page) {
        if (page > firstPage)
            printer.newPage();
        // The choices cannot change during the job, so one measurement serves every page.
        if (renderer.RenderPage(painter, dotsPerInch, *geometry, page))
            ++Printed;
    }
    painter.end();
    return Outcome::Printed;
}

ReportPrintJob::Outcome ReportPrintJob::PrintAll(QPrinter& printer) const {
    const auto geometry = PageSetup::SetUpPage(printer, Choices, Grid.RowCount() - 1);
    return Print(printer, 1, geometry ? geometry->pageCount : 0);
}
