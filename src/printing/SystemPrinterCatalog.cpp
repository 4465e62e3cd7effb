/*
 * Asks Qt's printer info anew on each call instead of keeping a list, and points a QPrinter at the
 * native printer of a given name.
 */
#include "printing/SystemPrinterCatalog.h"

#include <QPrinter>
#include <QPrinterInfo>

QStringList SystemPrinterCatalog::PrinterNames() const {
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinterCatalog::DefaultPrinterName() const {
    return QPrinterInfo::defaultPrinterName();
}

void SystemPrinterCatalog::Attach(QPrinter& printer, const QString& name) const {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}
