#pragma once

#include "printing/PrinterCatalog.h"

// The printers that CUPS offers, as Qt lists them. Listing asks the local print service only;
// nothing here probes the network for devices.
class SystemPrinterCatalog : public PrinterCatalog {
public:
    QStringList PrinterNames() const override;
    QString DefaultPrinterName() const override;
    void Attach(QPrinter& printer, const QString& name) const override;
};
