/*
 * Runs the tool with --help, --version and where, and holds the exit codes and printed text
 * against what a user should read, comparing the version line with that of the program itself.
 */
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(CliInformation, HelpListsEverySubcommandAndVersionNamesTheRelease) {
    const ToolRun help = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    // The two leading spaces and the trailing one make the match a whole name: "  import " is
    // found neither in the import-other line nor in the imports line.
    for (const char* subcommand : {"init", "import", "undo", "imports", "view", "print", "chart", "rename",
                                   "import-other", "mapping", "secrets", "fetch", "schedule", "where"})
        EXPECT_TRUE(help.Out.contains(QStringLiteral("  %1 ").arg(QString::fromLatin1(subcommand))))
            << subcommand;
    // Each command of a view names the views it takes.
    for (const QString& line : help.Out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("  view ")) || line.startsWith(QStringLiteral("  print ")) ||
            line.startsWith(QStringLiteral("  chart "))) {
            EXPECT_TRUE(line.contains(QStringLiteral("service-month SERVICE YYYYMM"))) << line.toStdString();
        }
    }
    const ToolRun version = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_TRUE(version.Out.startsWith(QStringLiteral("perukion-cli "))) << version.Out.toStdString();

    CliTool program(CliTool::ProgramPath());
    const ToolRun programVersion = program.Run({QStringLiteral("--version")});
    // Only the program name may differ: with perukion-cli replaced by perukion, the rest of the
    // output, down to its end, must be equal.
    EXPECT_EQ(programVersion.Out,
              QString(version.Out).replace(QStringLiteral("perukion-cli"), QStringLiteral("perukion")));
}

TEST(CliInformation, WhereSaysWhichFolderAndWhy) {
    TempProgramFolder home(false);
    const ToolRun named = RunCli({QStringLiteral("--home"), home.Path(), QStringLiteral("where")});
    EXPECT_EQ(named.ExitCode, 0);
    EXPECT_EQ(named.Out, home.Path() + QStringLiteral("\n--home で指定されたフォルダです。\n"));

    // The tool of a build runs in the build's own output folder.
    const ToolRun build = RunCli({QStringLiteral("where")});
    // The added slash ends the folder name, so output under /build/bin2 does not pass for
    // /build/bin.
    EXPECT_TRUE(
        build.Out.startsWith(QDir(QFileInfo(CliTool::CliPath()).absolutePath()).absolutePath() + u'/'))
        << build.Out.toStdString();
    EXPECT_TRUE(build.Out.contains(QStringLiteral("ビルドの出力フォルダ")));
}
