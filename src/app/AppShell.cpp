#include "app/AppShell.h"

#include "app/InfoPagePanel.h"
#include "app/Shutdown.h"
#include "app/SignInGate.h"
#include "app/WindowOpeners.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SingleCopyLock.h"
#include "platform/UserDialogs.h"
#include "store/ProgramPassword.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const QString CannotStartTitle = QStringLiteral("起動できません。");

} // namespace

AppShell::AppShell(QString programFolder, UserDialogs& dialogs, BrowserFactory& browsers)
    : AppFolder(std::move(programFolder)), Dialogs(dialogs), Browsers(browsers) {}

int AppShell::Run() {
    SingleCopyLock lock(AppFolder);
    const bool locked = lock.TryAcquire();
    if (!locked && lock.HeldByAnotherCopy())
        return 0;

    if (!QFileInfo::exists(ProgramFolder::StorePath(AppFolder))) {
        Dialogs.ShowMessage(QStringLiteral("データ保管用ファイルが見つかりません。"), CannotStartTitle,
                            UserDialogs::Icon::Error);
        return 1;
    }
    // Without the lock a second copy could not tell that this one runs.
    if (!locked) {
        Dialogs.ShowMessage(lock.FailureText(), CannotStartTitle, UserDialogs::Icon::Error);
        return 1;
    }

    const Settings settings = Settings::Load(AppFolder);
    // The info page loads in the background while the store opens and the gate asks.
    auto webAdd = std::make_unique<InfoPagePanel>(Dialogs);
    webAdd->Load(settings.InfoPageUrl());

    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(AppFolder), settings.DatabasePassword);
    if (!opened.Store) {
        Dialogs.ShowMessage(StoreDb::DescribeOpenFailure(opened), CannotStartTitle, UserDialogs::Icon::Error);
        return 1;
    }
    std::unique_ptr<StoreDb> store = std::move(opened.Store);

    bool signedIn = false;
    try {
        const QString storedHash = ProgramPassword::StoredHash(*store);
        signedIn = SignInGate::Run(
            storedHash,
            [] {
                frmLogin prompt;
                return prompt.GetfrmLogin();
            },
            Dialogs);
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), CannotStartTitle, UserDialogs::Icon::Error);
    }

    int exitCode = 0;
    if (signedIn) {
        WindowOpeners openers(*store, settings, Dialogs, Browsers, AppFolder);
        frmMain window(*store, settings, Dialogs, Browsers, openers.ForMainWindow(), std::move(webAdd));
        window.show();
        exitCode = QApplication::exec();
    }

    store.reset();
    const Shutdown::Result shutdown = Shutdown::Run(AppFolder, settings.DatabasePassword);
    if (!shutdown.CounterError.isEmpty()) {
        Dialogs.ShowMessage(QStringLiteral("起動回数のファイル（cnt.txt）を書き込めません。\r\n%1")
                                .arg(shutdown.CounterError),
                            QStringLiteral("終了処理"), UserDialogs::Icon::Warning);
    }
    return exitCode;
}
