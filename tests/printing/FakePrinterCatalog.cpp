#include "FakePrinterCatalog.h"

#include <QPrinter>

FakePrinterCatalog::FakePrinterCatalog(QList<Printer> printers, QString defaultName)
    : Printers(std::move(printers)), DefaultName(std::move(defaultName)) {}

QStringList FakePrinterCatalog::PrinterNames() const {
    QStringList names;
    for (const Printer& printer : Printers)
        names.append(printer.Name);
    return names;
}

void FakePrinterCatalog::Attach(QPrinter& printer, const QString& name) const {
    for (const Printer& candidate : Printers) {
        if (candidate.Name != name)
            continue;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageMargins(candidate.UnprintablePoints, QPageLayout::Point);
        printer.setOutputFileName(candidate.OutputFile);
    }
}
