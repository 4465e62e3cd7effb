#include "app/WindowOpeners.h"

#include "adnames/frmA8Add.h"
#include "credentials/frmIDPass.h"
#include "endings/frmEndings.h"
#include "import/frmInport.h"
#include "printing/PrinterChoice.h"
#include "printing/frmPrint.h"
#include "reports/frmTotal.h"
#include "services/frmAllServices.h"
#include "services/frmOtherImport.h"

#include <QStandardPaths>

WindowOpeners::WindowOpeners(const WindowContext& context)
    : Context(context), Store(context.Store), AppSettings(context.AppSettings), Dialogs(context.Dialogs),
      Browsers(context.Browsers), Secrets(context.Secrets), AppFolder(context.ProgramFolder) {}

// Defined here because the unique_ptr needs the complete PrinterChoice to delete it, and the
// header only declares that class.
WindowOpeners::~WindowOpeners() = default;

frmMain::Openers WindowOpeners::ForMainWindow() {
    return {
        [this](QWidget* parent) { ShowInport(parent); },
        [this](QWidget* parent) { ShowTotal(parent); },
        [this](QWidget* parent) { ShowA8Add(parent); },
        [this](QWidget* parent) { ShowIDPass(parent); },
        [this](QWidget* parent) { ShowAllServices(parent); },
        [this](QWidget* parent) { ShowEndings(parent); },
    };
}

void WindowOpeners::ShowInport(QWidget* parent) {
    frmInport window(
        Context, [this](QWidget* over) { ShowIDPass(over); }, parent);
    window.exec();
}

void WindowOpeners::ShowTotal(QWidget* parent) {
    frmTotal window(
        Store, AppFolder, Dialogs,
        [this](QWidget* over, const ReportGrid& grid, QString periodText, QString dayText,
               PrintColumns columns) { ShowPrint(over, grid, periodText, dayText, columns); },
        [this](QWidget* over) { ShowEndings(over); }, parent);
    window.exec();
}

void WindowOpeners::ShowEndings(QWidget* parent) {
    frmEndings window(
        Store, AppSettings.Endings, Dialogs, AppFolder,
        [this](QWidget* over, const ReportGrid& grid, QString periodText, QString dayText,
               PrintColumns columns) { ShowPrint(over, grid, periodText, dayText, columns); },
        parent);
    window.exec();
}

void WindowOpeners::ShowA8Add(QWidget* parent) {
    frmA8Add window(Store, AppFolder, Dialogs, parent);
    window.exec();
}

void WindowOpeners::ShowIDPass(QWidget* parent) {
    frmIDPass window(Store, Dialogs, Secrets, parent);
    window.exec();
}

void WindowOpeners::ShowAllServices(QWidget* parent) {
    frmAllServices window(
        Store, Dialogs, AppFolder,
        [this](QWidget* over, const ReportGrid& grid, QString periodText, QString dayText,
               PrintColumns columns) { ShowPrint(over, grid, periodText, dayText, columns); },
        [this](QWidget* over) { ShowOtherImport(over); }, parent);
    window.exec();
}

void WindowOpeners::ShowOtherImport(QWidget* parent) {
    frmOtherImport window(Store, Dialogs, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                          Context.Now, AppSettings.KeptUndoImports, parent);
    window.exec();
}

void WindowOpeners::ShowPrint(QWidget* parent, const ReportGrid& grid, const QString& periodText,
                              const QString& dayText, const PrintColumns& columns) {
    // The printer list is read from the system on the first preview of the run.
    if (!Printers)
        Printers = std::make_unique<PrinterChoice>();
    frmPrint window(grid, periodText, dayText, columns, *Printers, Dialogs, OutputFileCheck(AppFolder),
                    parent);
    window.exec();
}
