#pragma once

#include "reports/ViewShape.h"

#include "app/frmMain.h"
#include "program/WindowContext.h"

#include <QString>
#include <memory>

class BrowserFactory;
class Keyring;
class PrinterChoice;
class QWidget;
class ReportGrid;
class Settings;
class StoreDb;
class UserDialogs;

// Opens each window of the program modally over the window that asks, built afresh each time
// with what it needs. Only the printer chosen in the print preview outlives its window.
class WindowOpeners {
public:
    explicit WindowOpeners(const WindowContext& context);
    ~WindowOpeners();

    frmMain::Openers ForMainWindow();

    void ShowInport(QWidget* parent);
    void ShowTotal(QWidget* parent);
    void ShowA8Add(QWidget* parent);
    void ShowIDPass(QWidget* parent);
    void ShowAllServices(QWidget* parent);
    void ShowEndings(QWidget* parent);
    void ShowOtherImport(QWidget* parent);
    void ShowPrint(QWidget* parent, const ReportGrid& grid, const QString& periodText, const QString& dayText,
                   const PrintColumns& columns);

private:
    WindowContext Context;
    StoreDb& Store;
    const Settings& AppSettings;
    UserDialogs& Dialogs;
    BrowserFactory& Browsers;
    Keyring& Secrets;
    QString AppFolder;
    std::unique_ptr<PrinterChoice> Printers;
};
