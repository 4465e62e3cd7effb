#pragma once

#include "platform/OutputFileCheck.h"
#include "printing/PageGeometry.h"
#include "printing/PageTitles.h"
#include "reports/ReportGrid.h"
#include "reports/ViewShape.h"

#include <QDialog>
#include <QSizeF>
#include <array>
#include <memory>
#include <optional>

class PrinterChoice;
class PreviewCanvas;
class QComboBox;
class ReportPrintJob;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollBar;
class UserDialogs;

// The print preview: one page of the report at a time, drawn as it will print, and the two print
// commands. The chosen printer becomes the program's current one through the PrinterChoice.
class frmPrint : public QDialog {
    Q_OBJECT

public:
    // outputs: where a PDF file may be written.
    frmPrint(const ReportGrid& grid, QString periodItemText, QString dayItemText, PrintColumns columns,
             PrinterChoice& printers, UserDialogs& dialogs, OutputFileCheck outputs,
             QWidget* parent = nullptr);
    ~frmPrint() override;

    // Sets up the page for the current choices and draws the page that the page bar shows.
    void RedrawPreview();
    // Measures the page and fits the sheet, the canvas and the scroll bars to it; nullopt when a
    // paper size or an orientation is missing.
    std::optional<PageGeometry> SetUpPage();
    const PageGeometry& Geometry() const { return CurrentGeometry; }

    QPushButton* cmdUnload;
    QPushButton* cmdPrintAll;
    QPushButton* cmdPrint;
    std::array<QLabel*, 4> Label1; // objectNames Label1_0 to Label1_3
    QComboBox* cboSize;
    QComboBox* cboMuki;
    QComboBox* cboFont;
    QComboBox* cboPrinter;
    QLabel* lblPrint;
    QScrollBar* hscPage;
    QWidget* picContainer;
    QWidget* picPaper;
    PreviewCanvas* picInner;
    QScrollBar* hscBar;
    QScrollBar* vscBar;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void Load();
    void DrawPreviewPage(const PageGeometry& geometry, int page);
    void PrintShownPage();
    void PrintAllPages();
    void PrintPages(int firstPage, int lastPage);
    void SavePdf(const ReportPrintJob& job, int firstPage, int lastPage);
    void ApplyViewportRule();
    void ApplyPageBarRule(int pageCount);
    void PlaceSheet();
    QString ChosenFont() const;

    ReportGrid Grid;
    PageTitles Titles;
    PrintColumns Columns;
    PrinterChoice& Printers;
    UserDialogs& Dialogs;
    OutputFileCheck Outputs;
    std::unique_ptr<QPrinter> Printer;
    QString PrinterName;
    QSizeF SheetTwips;
    PageGeometry CurrentGeometry;
};
