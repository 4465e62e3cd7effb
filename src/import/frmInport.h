#pragma once

#include "import/A8Login.h"
#include "import/ReportDownloads.h"
#include "import/ReportImportJob.h"
#include "program/WindowContext.h"

#include <QDialog>
#include <array>
#include <functional>

class BrowserFactory;
class Keyring;
class QFrame;
class QLabel;
class QPushButton;
class ReportDropFrame;
class Settings;
class StoreDb;
class UserDialogs;

// The daily import in four steps: log in to A8 for the report date, drop the downloaded
// report, import it.
class frmInport : public QDialog {
    Q_OBJECT

public:
    // openLoginTable shows the login table modally over the window it is given.
    frmInport(const WindowContext& context, std::function<void(QWidget*)> openLoginTable,
              QWidget* parent = nullptr);

    // lblFree(0) to lblFree(6), objectNames "lblFree_0" to "lblFree_6".
    std::array<QLabel*, 7> lblFree{};
    QLabel* Label1;
    QFrame* Line1;
    QPushButton* cmdOpenA8;
    QPushButton* cmdIDPass;
    QLabel* lblReportDay;
    // Asks for the report date when it could not be read from the A8 page.
    QPushButton* cmdInputDate;
    ReportDropFrame* fraDropSpace;
    QLabel* lblPass;
    QPushButton* cmdDataInport;
    QPushButton* cmdUnload;
    QPushButton* cmdUndoImport;
    QPushButton* cmdSelectFile;
    QLabel* lblState;

    // The report date found by the last successful A8 login, yyyy/mm/dd, or empty.
    QString ReportDate;

    void cmdOpenA8_Click();
    void cmdIDPass_Click();
    void cmdInputDate_Click();
    void fraDropSpace_OLEDragDrop(const QStringList& paths);
    void cmdDataInport_Click();
    void cmdUndoImport_Click();
    // The undo button names the import it would take back.
    void NameNextUndo();
    void cmdSelectFile_Click();
    // A download that the browser of the A8 login finished, already in the user's download
    // folder: a report goes the way of a dropped file; any other file is left where it is.
    void TakeDownloadedFile(const QString& path);

public slots:
    void done(int result) override;

private:
    void ImportReport();
    // A dropped, chosen or downloaded file; true when it became the report to import.
    bool AcceptReportFile(const QStringList& paths);
    void ShowState(const QString& text);
    void ShowLoginResult(const A8Login::Result& result);
    // Shows why the login ended without a date, in the status and in a message box.
    void ShowLoginFailure(const QString& text);
    void ShowReportDay(const QString& text);
    void ShowAcceptedPath(const QString& path);
    // After a login that reached the browser: its downloads come to this window while it is open.
    void WatchDownloads();

    StoreDb& Store;
    QString AppFolder;
    // The file accepted in this opening (its path whole; lblPass may show it cut), as copied to dl.csv.
    ReportDrop::Result Accepted;
    const Settings& AppSettings;
    UserDialogs& Dialogs;
    Keyring& Secrets;
    Clock Now;
    std::function<void(QWidget*)> OpenLoginTable;
    ReportImportJob Job;
    A8Login Login;
    ReportDownloads Downloads;
    bool Closing = false;
};
