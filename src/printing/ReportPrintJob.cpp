/*
 * Prints a range of report pages on a printer or writes them to a PDF file. Both ways measure and
 * paginate the page, refuse a range that is not wholly in the report, and then share Draw. Print
 * and SavePdf reset the page counter and failure text at their start, so a caller must read these
 * before starting the next run on the same job.
 */
#include "printing/ReportPrintJob.h"

#include "platform/SafeFileWriter.h"
#include "printing/ReportPageRenderer.h"
#include "reports/ReportGrid.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cerrno>

ReportPrintJob::ReportPrintJob(const ReportGrid& grid, PageTitles titles, PageChoices choices,
                               PrintColumns columns)
    : Grid(grid), Titles(std::move(titles)), Choices(std::move(choices)), Columns(columns) {}

QString ReportPrintJob::DocumentName() const {
    return Titles.Title().trimmed();
}

QString ReportPrintJob::Creator() {
    return QStringLiteral("ペルキオン");
}

// Testing both ends is enough, as the valid pages form one unbroken run from 1 to pageCount. The
// order test also refuses the range 1 to 0 of a report without pages.
bool ReportPrintJob::InRange(const PageGeometry& geometry, int firstPage, int lastPage) const {
    const ReportPageRenderer renderer(Grid, Titles, Choices.FontName, Columns);
    return firstPage <= lastPage && renderer.CanRender(geometry, firstPage) &&
           renderer.CanRender(geometry, lastPage);
}

void ReportPrintJob::Draw(QPagedPaintDevice& device, QPainter& painter, const PageGeometry& geometry,
                          int firstPage, int lastPage) const {
    const ReportPageRenderer renderer(Grid, Titles, Choices.FontName, Columns);
    const QSizeF dotsPerInch(device.logicalDpiX(), device.logicalDpiY());
    for (int page = firstPage; page <= lastPage; ++page) {
        // Beginning the painter has already opened the first page, so a new one is started only
        // between pages; otherwise a blank sheet would come out.
        if (page > firstPage)
            device.newPage();
        // The choices cannot change during the job, so one measurement serves every page.
        if (renderer.RenderPage(painter, dotsPerInch, geometry, page))
            ++Printed;
    }
}

std::optional<PageGeometry> ReportPrintJob::SetUpPage(QPrinter& printer) const {
    auto geometry = PageSetup::SetUpPage(printer, Choices, Grid.RowCount() - 1);
    if (geometry)
        Paginate(*geometry);
    return geometry;
}

// Used for both printer and PDF, so the two count pages alike. The heading row is not a data row
// and is taken off the row count.
void ReportPrintJob::Paginate(PageGeometry& geometry) const {
    geometry =
        ReportPageRenderer(Grid, Titles, Choices.FontName, Columns).Paginate(geometry, Grid.RowCount() - 1);
    // An empty view gets one page for each band, so that all its headings are printed: three bands
    // give three pages. A page too short for even one row stays at zero pages.
    if (HeadingsWhenEmpty && geometry.pageCount == 0 && geometry.rowsPerPage > 0)
        geometry.pageCount = geometry.columnBands;
}

ReportPrintJob::Outcome ReportPrintJob::Print(QPrinter& printer, int firstPage, int lastPage) const {
    Printed = 0;
    FailureText.clear();
    const auto geometry = SetUpPage(printer);
    if (!geometry || !InRange(*geometry, firstPage, lastPage))
        return Outcome::NothingToPrint;
    // Name and creator are set before the painter begins, because beginning starts the print job.
    printer.setDocName(DocumentName());
    printer.setCreator(Creator());
    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome::NotStarted;
    Draw(printer, painter, *geometry, firstPage, lastPage);
    painter.end();
    return Outcome::Printed;
}

ReportPrintJob::Outcome ReportPrintJob::PrintAll(QPrinter& printer) const {
    const auto geometry = SetUpPage(printer);
    // A failed set-up gives last page 0, an empty range that Print turns into NothingToPrint.
    return Print(printer, 1, geometry ? geometry->pageCount : 0);
}

// The target printer only supplies the page layout and resolution; the drawing itself goes through
// a PDF writer into the file.
ReportPrintJob::Outcome ReportPrintJob::SavePdf(QPrinter& pdfTarget, const QString& path, int firstPage,
                                                int lastPage) const {
    Printed = 0;
    FailureText.clear();
    if (!PageSetup::ApplyPaper(pdfTarget, Choices.SizeIndex, Choices.OrientationIndex))
        return Outcome::NothingToPrint;
    // The writer takes the target's layout, so the file holds the pages that the preview measured.
    const QPageLayout layout = pdfTarget.pageLayout();
    const int resolution = pdfTarget.resolution();
    PageGeometry geometry =
        PageGeometry::Measure(PageSetup::ReadFrame(layout, resolution), Grid.RowCount() - 1);
    Paginate(geometry);
    if (!InRange(geometry, firstPage, lastPage))
        return Outcome::NothingToPrint;

    // The file is opened only after the range is accepted, so a refused range never touches the
    // path.
    SafeFileWriter file(path);
    if (const std::optional<QString> failed = file.Open()) {
        FailureText = *failed;
        return Outcome::NotStarted;
    }
    {
        // This block ends the painter and destroys the writer before Commit, so the PDF is
        // complete by then and nothing writes to the file afterwards.
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        writer.setTitle(DocumentName());
        writer.setCreator(Creator());
        QPainter painter;
        if (!painter.begin(&writer)) {
            // The painter reports only that it could not begin, without an error code, so a
            // general input/output error is described.
            FailureText = SafeFileWriter::DescribeFailure(path, EIO);
            return Outcome::NotStarted;
        }
        Draw(writer, painter, geometry, firstPage, lastPage);
        painter.end();
    }
    if (const std::optional<QString> failed = file.Commit()) {
        FailureText = *failed;
        // The pages were drawn but the file was not completed, so none of them counts as printed.
        Printed = 0;
        return Outcome::Failed;
    }
    return Outcome::Printed;
}

ReportPrintJob::Outcome ReportPrintJob::SaveAllPdf(QPrinter& pdfTarget, const QString& path) const {
    const auto geometry = SetUpPage(pdfTarget);
    return SavePdf(pdfTarget, path, 1, geometry ? geometry->pageCount : 0);
}
