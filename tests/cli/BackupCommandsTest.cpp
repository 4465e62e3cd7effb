#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

ToolRun Cli(const TempProgramFolder& home, QStringList arguments) {
    return RunCli(QStringList{QStringLiteral("--home"), home.Path()} + arguments);
}

} // namespace

// The day's first change is backed up by the tool itself; a damaged store is one restore away,
// with its description files, and never while the program runs.
TEST(BackupCommands, TheToolBacksUpListsAndRestoresADamagedStore) {
    TempProgramFolder home;
    ASSERT_EQ(Cli(home, {QStringLiteral("import"), QStringLiteral("--date"), QStringLiteral("2005/01/17"),
                         QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV")})
                  .ExitCode,
              0);
    const ToolRun listed = Cli(home, {QStringLiteral("backups")});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
    const QStringList lines = listed.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << listed.Out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("MadeAt\tKind\tBytes\tNewestReport\tFile"));
    EXPECT_EQ(lines[1].section(u'\t', 1, 1), QStringLiteral("daily"));
    EXPECT_EQ(lines[1].section(u'\t', 3, 3), QStringLiteral("2005/01/17"));
    const ToolRun view = Cli(home, {QStringLiteral("view"), QStringLiteral("programs")});
    ASSERT_EQ(view.ExitCode, 0);

    QFile store(ProgramFolder::StorePath(home.Path()));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray(8192, 'x'));
    store.close();
    ASSERT_TRUE(QDir(home.File(QStringLiteral("data"))).removeRecursively());
    EXPECT_EQ(Cli(home, {QStringLiteral("view"), QStringLiteral("programs")}).ExitCode, 1);
    {
        SingleCopyLock running(home.Path());
        ASSERT_TRUE(running.TryAcquire());
        const ToolRun refused = Cli(home, {QStringLiteral("restore"), QStringLiteral("--latest")});
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_TRUE(refused.Err.contains(QStringLiteral("起動中"))) << refused.Err.toStdString();
    }
    const ToolRun restored = Cli(home, {QStringLiteral("restore"), QStringLiteral("--latest")});
    EXPECT_EQ(restored.ExitCode, 0) << restored.Err.toStdString();
    EXPECT_EQ(Cli(home, {QStringLiteral("view"), QStringLiteral("programs")}).Out, view.Out);
    // The links of the programs work again: their description files are back.
    EXPECT_FALSE(
        QDir(home.File(QStringLiteral("data"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(Cli(home, {QStringLiteral("backups")}).Out.contains(QStringLiteral("\tkept-at-restore\t")));
}
