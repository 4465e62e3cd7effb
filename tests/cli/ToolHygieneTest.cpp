/*
 * Runs the command line tool through bash to check the permission bits of what it writes and its
 * refusal of an argument that is not UTF-8. RunShell starts the tool and hands back its exit code
 * and output, and Mode reads the resulting bits from the disk. The first test needs its import to
 * succeed, since it then walks the folder that the import filled and prints from it.
 */
#include "platform/ProgramFolder.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs the tool from a shell line, so that the umask and raw argument bytes are the shell's.
ToolRun RunShell(const QString& line, const QStringList& arguments) {
    QProcess shell;
    // After -c, bash takes the word behind the line as $0 and the rest as $1 onward.
    shell.start(QStringLiteral("bash"),
                QStringList{QStringLiteral("-c"), line, CliTool::CliPath()} + arguments);
    ToolRun run;
    run.Finished = shell.waitForFinished(60000);
    run.ExitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    run.Out = QString::fromUtf8(shell.readAllStandardOutput());
    run.Err = QString::fromUtf8(shell.readAllStandardError());
    return run;
}

// lstat judges a symbolic link itself, not its target. A path that cannot be read gives 0, which
// equals none of the expected modes.
unsigned Mode(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(ToolHygiene, EveryFileOfTheProgramFolderIsPrivateWhateverTheUmask) {
    TempProgramFolder home;
    const ToolRun run =
        RunShell(QStringLiteral("umask 022; exec \"$0\" \"$@\""),
                 {QStringLiteral("--home"), home.Path(), QStringLiteral("import"), QStringLiteral("--date"),
                  QStringLiteral("2005/01/17"), QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    int checked = 0;
    QDirIterator entries(home.Path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        EXPECT_EQ(Mode(path), entries.fileInfo().isDir() ? 0700u : 0600u) << path.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 4); // the store, dl.csv, the lock, data/ and its description files

    // A file the user asks for follows the user's own umask.
    QTemporaryDir user;
    const QString pdf = user.filePath(QStringLiteral("months.pdf"));
    const ToolRun print = RunShell(QStringLiteral("umask 022; exec \"$0\" \"$@\""),
                                   {QStringLiteral("--home"), home.Path(), QStringLiteral("print"),
                                    QStringLiteral("months"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(print.ExitCode, 0) << print.Err.toStdString();
    // 0666 less the umask 022 leaves 0644.
    EXPECT_EQ(Mode(pdf), 0644u);
}

TEST(ToolHygiene, AnArgumentThatIsNotUtf8IsRefused) {
    TempProgramFolder home;
    // bash turns \xff\xfe into two raw bytes, which no UTF-8 text can contain.
    const ToolRun run = RunShell(
        QStringLiteral("exec \"$0\" --home \"$1\" rename p0001 $'\\xff\\xfe名前です'"), {home.Path()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("UTF-8 として読めない"))) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count(u'\n'), 1);
}
