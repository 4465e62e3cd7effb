/*
 * Checks that init creates a store in a folder that does not have one and refuses a second time,
 * and that an unknown or absent command ends with exit code 1.
 */
#include "platform/ProgramFolder.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(CliInit, CreatesAStoreOnceAndThenRefuses) {
    TempProgramFolder home(false);
    const QString folder = home.File(QStringLiteral("new-home"));
    const ToolRun first = RunCli({QStringLiteral("--home"), folder, QStringLiteral("init")});
    EXPECT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    EXPECT_TRUE(QFile::exists(ProgramFolder::StorePath(folder + u'/')));
    // Both bits must be clear: neither the group nor others may read the store.
    EXPECT_EQ(QFile::permissions(ProgramFolder::StorePath(folder + u'/')) &
                  (QFile::ReadOther | QFile::ReadGroup),
              0);

    // Same folder, same arguments: only the store left by the first run can cause the refusal.
    const ToolRun second = RunCli({QStringLiteral("--home"), folder, QStringLiteral("init")});
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_TRUE(second.Err.contains(QStringLiteral("データ保管用ファイルは既にあります")))
        << second.Err.toStdString();
}

TEST(CliInit, RefusesUnknownCommands) {
    EXPECT_EQ(RunCli({QStringLiteral("nonsense")}).ExitCode, 1);
    EXPECT_EQ(RunCli({}).ExitCode, 1);
}
