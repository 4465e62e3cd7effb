#include "app/AppShell.h"
#include "platform/FontSubstitutions.h"
#include "platform/ProgramFolder.h"
#include "platform/QtUserDialogs.h"
#include "platform/QuitOnTermination.h"
#include "platform/Settings.h"
#include "platform/browser/ChromiumFactory.h"
#include "platform/browser/KeeperMode.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The browser's keeper: this binary again, started by an earlier run, before any window,
    // lock or store.
    if (KeeperMode::Requested(argc, argv))
        return KeeperMode::Run(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("perukion"));
    FontSubstitutions::Install();
    QuitOnTermination quitOnTermination;
    QtUserDialogs dialogs;
    const QString programFolder = ProgramFolder::Resolve(QString(), QApplication::applicationDirPath());
    // Nothing is started or written until the first launch asks for a browser.
    ChromiumFactory browsers(ChromiumOptions::ForProgram(Settings::Load(programFolder), programFolder));
    AppShell shell(programFolder, dialogs, browsers);
    return shell.Run();
}
