/*
 * Keeps the name of the chosen target and checks it against the catalog each time the current one
 * is asked for, so a printer that has gone gives way to a default. OpenPrinter turns a name into a
 * QPrinter, either set up for PDF output or attached through the catalog.
 */
#include "printing/PrinterChoice.h"

#include "printing/PrinterCatalog.h"
#include "printing/SystemPrinterCatalog.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

QString PrinterChoice::PdfTargetName() {
    return QStringLiteral("PDFファイルに出力");
}

PrinterChoice::PrinterChoice() : PrinterChoice(std::make_shared<SystemPrinterCatalog>()) {}

PrinterChoice::PrinterChoice(std::shared_ptr<const PrinterCatalog> catalog) : Catalog(std::move(catalog)) {}

PrinterChoice::~PrinterChoice() = default;

QStringList PrinterChoice::TargetNames() const {
    QStringList names = Catalog->PrinterNames();
    // An installed printer that bears the PDF target's name would otherwise be listed twice, and
    // OpenPrinter could not tell the two apart.
    names.removeAll(PdfTargetName());
    names.append(PdfTargetName());
    return names;
}

QString PrinterChoice::DefaultTarget(const QStringList& printers) const {
    const QString systemDefault = Catalog->DefaultPrinterName();
    // The system's default counts only when it is among the listed printers, so the result is a
    // name that TargetNames offers too.
    if (!systemDefault.isEmpty() && printers.contains(systemDefault))
        return systemDefault;
    return printers.isEmpty() ? PdfTargetName() : printers.first();
}

QString PrinterChoice::Current() const {
    // Tested before the catalog is asked, since the PDF target need not be among the installed
    // printers.
    if (Chosen == PdfTargetName())
        return Chosen;
    const QStringList printers = Catalog->PrinterNames();
    if (!Chosen.isEmpty() && printers.contains(Chosen))
        return Chosen;
    // Chosen is left as it is, so the printer becomes current again if it comes back.
    return DefaultTarget(printers);
}

bool PrinterChoice::Choose(const QString& name) {
    if (!TargetNames().contains(name))
        return false;
    Chosen = name;
    return true;
}

std::unique_ptr<QPrinter> PrinterChoice::OpenPrinter(const QString& name) const {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (name == PdfTargetName()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        // Set in full: a QPrinter starts from the system's default printer, whose resolution,
        // paper and margins a PDF must not take. A PDF is printed later on some printer, so it
        // keeps clear of a typical unprintable edge.
        const double margin = PdfMarginMillimetres;
        printer->setResolution(PdfResolution);
        // ApplyPaper may later change the size and orientation, but it sets no margins for PDF
        // output, so these are the ones that count.
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(margin, margin, margin, margin),
                                           QPageLayout::Millimeter));
    } else {
        Catalog->Attach(*printer, name);
    }
    return printer;
}
