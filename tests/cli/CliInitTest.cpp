#include "platform/ProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

CliRun RunCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(PERUKION_BIN_DIR "/perukion-cli"), arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(CliInit, CreatesAStoreOnceAndThenRefuses) {
    TempProgramFolder home(false);
    const QString folder = home.File(QStringLiteral("new-home"));
    const CliRun first = RunCli({QStringLiteral("--home"), folder, QStringLiteral("init")});
    EXPECT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    EXPECT_TRUE(QFile::exists(ProgramFolder::StorePath(folder + u'/')));
    EXPECT_EQ(QFile::permissions(ProgramFolder::StorePath(folder + u'/')) &
                  (QFile::ReadOther | QFile::ReadGroup),
              0);

    const CliRun second = RunCli({QStringLiteral("--home"), folder, QStringLiteral("init")});
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_TRUE(second.Err.contains(QStringLiteral("データ保管用ファイルは既にあります")))
        << second.Err.toStdString();
}

TEST(CliInit, RefusesUnknownCommands) {
    EXPECT_EQ(RunCli({QStringLiteral("nonsense")}).ExitCode, 1);
    EXPECT_EQ(RunCli({}).ExitCode, 1);
}
