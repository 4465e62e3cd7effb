#pragma once

#include "printing/PageSetup.h"
#include "printing/PageTitles.h"
#include "reports/ViewShape.h"

#include <QString>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class ReportGrid;
struct PageGeometry;

// Prints pages of a report grid on a printer, or into a PDF file, one document for the range.
class ReportPrintJob {
public:
    enum class Outcome { Printed, NothingToPrint, NotStarted, Failed };

    ReportPrintJob(const ReportGrid& grid, PageTitles titles, PageChoices choices, PrintColumns columns);

    // A view without rows prints one page of its title and headings instead of none.
    void PrintHeadingsWhenEmpty() { HeadingsWhenEmpty = true; }

    // Pages first to last, counted from 1. A range with no page of the report prints nothing, so no
    // empty sheet or empty file comes out. The job is named by the pages' title.
    Outcome Print(QPrinter& printer, int firstPage, int lastPage) const;
    Outcome PrintAll(QPrinter& printer) const;

    // The same pages as a PDF file at path, laid out as the PDF target printer is set up (paper,
    // orientation, margins, resolution), titled as the pages are. The file appears only whole:
    // Failed, with Message, when any write failed; the path is then as it was.
    Outcome SavePdf(QPrinter& pdfTarget, const QString& path, int firstPage, int lastPage) const;
    Outcome SaveAllPdf(QPrinter& pdfTarget, const QString& path) const;

    int PagesPrinted() const { return Printed; }
    QString Message() const { return FailureText; }

    // The name of the document: the title the pages print, without its padding.
    QString DocumentName() const;
    static QString Creator();

private:
    bool InRange(const PageGeometry& geometry, int firstPage, int lastPage) const;
    std::optional<PageGeometry> SetUpPage(QPrinter& printer) const;
    void Paginate(PageGeometry& geometry) const;
    void Draw(QPagedPaintDevice& device, QPainter& painter, const PageGeometry& geometry, int firstPage,
              int lastPage) const;

    const ReportGrid& Grid;
    PageTitles Titles;
    PageChoices Choices;
    PrintColumns Columns;
    bool HeadingsWhenEmpty = false;
    mutable int Printed = 0;
    mutable QString FailureText;
};
