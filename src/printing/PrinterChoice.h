#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class PrinterCatalog;
class QPrinter;

// The program's current printer: chosen in the print preview, kept for the rest of the run.
// Besides the installed printers a PDF file is always a target.
class PrinterChoice {
public:
    static QString PdfTargetName();
    // The PDF target's margin on each side: a sixth of an inch, the unprintable edge of a typical
    // office printer, so that a PDF printed later loses nothing at its edges.
    static constexpr double PdfMarginMillimetres = 4.2;
    // The PDF target's dots per inch, whatever printer the system has.
    static constexpr int PdfResolution = 1200;

    // The installed printers of the system.
    PrinterChoice();
    explicit PrinterChoice(std::shared_ptr<const PrinterCatalog> catalog);
    ~PrinterChoice();

    // The installed printers in the system's order, then the PDF target.
    QStringList TargetNames() const;

    // Until one is chosen, and when the chosen one has gone: the system's default printer, else the
    // first installed one, else the PDF target.
    QString Current() const;
    bool CurrentIsPdfFile() const { return Current() == PdfTargetName(); }

    // Makes the named target current; false, and nothing changes, when no target has that name.
    bool Choose(const QString& name);

    // A printer for the named target at full resolution; drawing starts at its printable corner.
    std::unique_ptr<QPrinter> OpenPrinter(const QString& name) const;

private:
    QString DefaultTarget(const QStringList& printers) const;

    std::shared_ptr<const PrinterCatalog> Catalog;
    QString Chosen;
};
