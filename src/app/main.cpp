#include "app/AppShell.h"
#include "browser/ChosenBrowserFactory.h"
#include "browser/keeper/KeeperMode.h"
#include "credentials/KeyringModule.h"
#include "platform/FontSubstitutions.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramFolderLocation.h"
#include "platform/ProgramIcon.h"
#include "platform/QtTranslation.h"
#include "platform/QtUserDialogs.h"
#include "platform/QuitOnTermination.h"
#include "program/Settings.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

// Answered before any window exists, so that they work without a display.
bool AnswerInformationOption(int argc, char* argv[]) {
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("perukion %s\n", PERUKION_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("使い方: perukion [--help | --version]\n"
                    "ペルキオンを起動します。プログラムのフォルダは環境変数 PERUKION_HOME、"
                    "データ保管用ファイルのあるプログラムファイルのフォルダ、"
                    "~/.local/share/perukion の順に決まります。\n"
                    "ウィンドウを開かない操作は perukion-cli --help をご覧下さい。\n");
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    ProgramFolder::KeepNewFilesPrivate();
    // The browser's keeper: this binary again, started by an earlier run, before any window,
    // lock or store.
    if (KeeperMode::Requested(argc, argv))
        return KeeperMode::Run(argc, argv);
    if (AnswerInformationOption(argc, argv))
        return 0;
    // The per-user data folder is named after the application alone, as the tool's is.
    QApplication::setApplicationName(QStringLiteral("perukion"));
    QApplication::setDesktopFileName(QStringLiteral("jp.perukion.Perukion"));
    QApplication application(argc, argv);
    // X11 task bars and window lists take the window's own icon; Wayland takes the desktop file's.
    ProgramIcon::Install();
    FontSubstitutions::Install();
    const auto qtJapanese = QtTranslation::InstallJapanese();
    QuitOnTermination quitOnTermination;
    QtUserDialogs dialogs;
    const ProgramFolderLocation location =
        ProgramFolderLocation::ForThisProgram(QString(), QApplication::applicationDirPath());
    // Nothing is started or written until the first launch asks for a browser.
    const std::unique_ptr<ChosenBrowserFactory> browsers =
        ChosenBrowserFactory::ForProgram(Settings::Load(location.Folder), location.Folder);
    // Loaded at the first password that lives in the keyring, or for the question to move them there.
    KeyringModule keyring(KeyringModule::PathFor(QApplication::applicationDirPath()));
    AppShell shell(location, dialogs, *browsers, keyring);
    return shell.Run();
}
