#include "app/AppShell.h"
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
    AppShell shell(ProgramFolder::Resolve(QString(), QApplication::applicationDirPath()), dialogs);
    return shell.Run();
}
