#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

// The printers installed on the system, by device name.
class PrinterCatalog {
public:
    virtual ~PrinterCatalog() = default;

    // In the system's order.
    virtual QStringList PrinterNames() const = 0;
    // Empty when the system has no default printer.
    virtual QString DefaultPrinterName() const = 0;
    // Points the printer at the named device.
    virtual void Attach(QPrinter& printer, const QString& name) const = 0;
};
