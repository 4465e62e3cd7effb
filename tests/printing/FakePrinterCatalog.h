#pragma once

#include "printing/PrinterCatalog.h"

#include <QMap>
#include <QMarginsF>

// Printers that are PDF files in disguise: each has unprintable margins in points and writes
// its pages to a file of its own.
class FakePrinterCatalog : public PrinterCatalog {
public:
    struct Printer {
        QString Name;
        QMarginsF UnprintablePoints;
        QString OutputFile;
    };

    FakePrinterCatalog(QList<Printer> printers = {}, QString defaultName = QString());

    QStringList PrinterNames() const override;
    QString DefaultPrinterName() const override { return DefaultName; }
    void Attach(QPrinter& printer, const QString& name) const override;

private:
    QList<Printer> Printers;
    QString DefaultName;
};
