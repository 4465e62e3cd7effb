#include "app/AppShell.h"
#include "platform/FontSubstitutions.h"
#include "platform/ProgramFolder.h"
#include "platform/QtTranslation.h"
#include "platform/QtUserDialogs.h"
#include "platform/QuitOnTermination.h"
#include "platform/Settings.h"
#include "platform/browser/ChromiumFactory.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("perukion"));
    FontSubstitutions::Install();
    const auto qtJapanese = QtTranslation::InstallJapanese();
    QuitOnTermination quitOnTermination;
    QtUserDialogs dialogs;
    const QString programFolder = ProgramFolder::Resolve(QString(), QApplication::applicationDirPath());
    // Nothing is started or written until the first launch asks for a browser.
    ChromiumFactory browsers(ChromiumOptions::ForProgram(Settings::Load(programFolder), programFolder));
    AppShell shell(programFolder, dialogs, browsers);
    return shell.Run();
}
