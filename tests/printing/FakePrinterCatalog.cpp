/*
 * Stands in for the machine's printers with a fixed list, and sets up a QPrinter as a PDF writer
 * with the chosen entry's margins and output file.
 */
#include "FakePrinterCatalog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

FakePrinterCatalog::FakePrinterCatalog(QList<Printer> printers, QString defaultName)
    : Printers(std::move(printers)), DefaultName(std::move(defaultName)) {}

QStringList FakePrinterCatalog::PrinterNames() const {
    QStringList names;
    for (const Printer& printer : Printers)
        names.append(printer.Name);
    return names;
}

// An unknown name leaves the printer as it was, without an error. If two entries share a name, the
// later one overwrites the earlier settings.
void FakePrinterCatalog::Attach(QPrinter& printer, const QString& name) const {
    for (const Printer& candidate : Printers) {
        if (candidate.Name != name)
            continue;
        // Everything set, so that nothing comes from the machine's default printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        // At 1200 dots per inch, a pixel is 1.2 twips.
        printer.setResolution(1200);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          candidate.UnprintablePoints, QPageLayout::Point));
        printer.setOutputFileName(candidate.OutputFile);
    }
}
