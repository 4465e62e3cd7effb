#include "app/AppShell.h"
#include "app/UnavailableBrowserFactory.h"
#include "platform/FontSubstitutions.h"
#include "platform/ProgramFolder.h"
#include "platform/QtUserDialogs.h"
#include "platform/QuitOnTermination.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("perukion"));
    FontSubstitutions::Install();
    QuitOnTermination quitOnTermination;
    QtUserDialogs dialogs;
    UnavailableBrowserFactory browsers;
    AppShell shell(ProgramFolder::Resolve(QString(), QApplication::applicationDirPath()), dialogs, browsers);
    return shell.Run();
}
