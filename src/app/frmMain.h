#pragma once

#include "app/SiteLauncher.h"
#include "platform/PressableLabel.h"
#include "program/WindowContext.h"

#include <QWidget>
#include <functional>
#include <memory>

class BrowserFactory;
class InfoPagePanel;
class Keyring;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class Settings;
class StoreDb;
class UserDialogs;

// The program's home window; closing it ends the program.
class frmMain : public QWidget {
    Q_OBJECT

public:
    // Each shows its window modally over the main window; an empty one disables its button.
    struct Openers {
        std::function<void(QWidget* parent)> ShowInport;
        std::function<void(QWidget* parent)> ShowTotal;
        std::function<void(QWidget* parent)> ShowA8Add;
        std::function<void(QWidget* parent)> ShowIDPass;
        std::function<void(QWidget* parent)> ShowAllServices;
        std::function<void(QWidget* parent)> ShowEndings;
    };

    // The panel has usually started loading before the store was opened; without one the
    // window makes its own, which shows the built-in page.
    frmMain(const WindowContext& context, Openers openers, std::unique_ptr<InfoPagePanel> panel = nullptr,
            QWidget* parent = nullptr);
    ~frmMain() override;

    void LoadServiceList();
    // Fills lblFetchState again from the store.
    void ShowFetchState();

    QLabel* Label1;
    QPushButton* cmdDataInport;
    QPushButton* cmdTotal;
    QPushButton* cmdA8Add;
    QComboBox* cboAF;
    QPushButton* cmdOpenSite;
    QPushButton* cmdIDPass;
    QPushButton* cmdAllServices;
    QPushButton* cmdSaport;
    // While the newest daily fetch failed: why, in one red line above the information page.
    // Otherwise, while there are endings not yet marked 確認済み: how many and the largest, with the
    // whole list in its tooltip; a click, or Enter or Space once Tab reaches it, opens their window.
    PressableLabel* lblFetchState;
    QGroupBox* fraWeb;
    InfoPagePanel* webAdd;

signals:
    // After each click on cmdOpenSite has run its course.
    void SiteLaunchFinished(SiteLauncher::Result result);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectOpener(QPushButton* button, const std::function<void(QWidget*)>& opener, bool reloadAfter);
    void cmdOpenSite_Click();
    void cmdSaport_Click();
    void ReportLaunch(const SiteLauncher::Result& result);
    void OpenEndings();

    StoreDb& Store;
    const Settings& AppSettings;
    UserDialogs& Dialogs;
    Openers WindowOpeners;
    SiteLauncher Launcher;
    bool FetchStateShowsEndings = false;
};
