/*
 * Starts the whole program on a folder without a store file and checks what the user is asked and
 * what is left on disk. Each test builds AppShell with recorded dialogs, a scripted browser and a
 * keyring double, then judges the exit code of Run, the messages and the folder. The source in the
 * folder location decides the course: UserData leads to an offer to create the store, the other
 * two sources straight to an error.
 */
#include "app/AppShell.h"
#include "platform/ProgramFolder.h"
#include "support/CliTool.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Question = QStringLiteral("データ保管用ファイルがありません。新しく作成しますか？");

// UserData is the source for which the program offers to create a missing store.
ProgramFolderLocation Installed(const QString& folder) {
    return {folder, ProgramFolderLocation::Source::UserData};
}

} // namespace

TEST(FirstStart, NoLeavesNothingBehindEvenWithoutAFolder) {
    TempProgramFolder root(false);
    // Two levels that do not exist, so the last check, on share alone, also catches a path created
    // only in part.
    const QString folder = root.File(QStringLiteral("share/perukion/"));
    RecordingDialogs dialogs;
    NoKeyring keyring;
    dialogs.MessageAnswers = {UserDialogs::Answer::No};
    ScriptedBrowser browsers;
    EXPECT_EQ(AppShell(Installed(folder), dialogs, browsers, keyring).Run(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_EQ(dialogs.Messages[0].Text, Question);
    EXPECT_EQ(dialogs.Messages[0].ButtonKind, UserDialogs::Buttons::YesNo);
    // No leaves the reader the way to start again.
    EXPECT_EQ(dialogs.Messages[1].Text,
              QStringLiteral("データ保管用ファイルが見つかりません。\r\n探したフォルダ: %1\r\n"
                             "もう一度ペルキオンを起動して「はい」と答えると、新しく作成します。")
                  .arg(folder));
    // A refusal must not create even the parent folder.
    EXPECT_FALSE(QDir(root.File(QStringLiteral("share"))).exists());
}

TEST(FirstStart, YesMakesAPrivateStoreThatTheToolReadsAndStartsTheProgram) {
    TempProgramFolder root(false);
    const QString folder = root.File(QStringLiteral("perukion/"));
    // Only the settings are there yet, so that the info page stays on this machine.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(folder + QStringLiteral("perukion.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Support]\nHost=http://127.0.0.1:9\n");
    // Closing flushes the settings to disk before AppShell can read them.
    ini.close();

    RecordingDialogs dialogs;

    NoKeyring keyring;
    dialogs.MessageAnswers = {UserDialogs::Answer::Yes};
    ScriptedBrowser browsers;
    // The main window is up once the event loop runs: closing it ends the run as the user would.
    QTimer::singleShot(0, [] { QApplication::closeAllWindows(); });
    EXPECT_EQ(AppShell(Installed(folder), dialogs, browsers, keyring).Run(), 0);
    ASSERT_FALSE(dialogs.Messages.isEmpty());
    EXPECT_EQ(dialogs.Messages[0].Text, Question);
    EXPECT_EQ(dialogs.Messages.size(), 1);
    // Only group and other bits are compared: mode 0600 passes, while 0640 leaves ReadGroup set
    // and fails.
    EXPECT_EQ(QFile::permissions(ProgramFolder::StorePath(folder)) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);

    const ToolRun periods =
        RunCli({QStringLiteral("--home"), folder, QStringLiteral("view"), QStringLiteral("periods")});
    EXPECT_EQ(periods.ExitCode, 0) << periods.Err.toStdString();
}

TEST(FirstStart, AStoreMissingFromTheProgramFileFolderIsStillAFault) {
    TempProgramFolder home(false);
    for (const auto source :
         {ProgramFolderLocation::Source::ProgramFileFolder, ProgramFolderLocation::Source::BuildOutput}) {
        // No answer is prepared, because the single message expected here is the error and not the
        // question.
        RecordingDialogs dialogs;
        NoKeyring keyring;
        ScriptedBrowser browsers;
        EXPECT_EQ(AppShell(ProgramFolderLocation{home.Path(), source}, dialogs, browsers, keyring).Run(), 1);
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_TRUE(
            dialogs.Messages[0].Text.startsWith(QStringLiteral("データ保管用ファイルが見つかりません。")));
    }
}
