/*
 * Runs the command-line tool's rename on a temporary store and checks its exit code, its messages
 * and the name left in the store. A second test holds the single-copy lock during the run and
 * expects a refusal. Stores opened by the tests are closed again before the tool starts.
 */
#include "ProgramFixture.h"
#include "platform/SingleCopyLock.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

ToolRun RenameTool(const TempProgramFolder& home, const QStringList& arguments) {
    return RunCli(QStringList{QStringLiteral("--home"), home.Path(), QStringLiteral("rename")} + arguments);
}

} // namespace

TEST(RenameCommand, StoresANameByTheWindowsRulesOrSaysWhyNot) {
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        ProgramFixture::AddSample(*store);
    }
    struct Case {
        QStringList Arguments;
        int ExitCode;
        QString ErrStart;
        QString StoredP1;
    };
    const QString original = QStringLiteral("旅行カード ABC");
    // The cases share one store and run in order. The refused ones come first and expect the
    // original name; each accepted one overwrites the name left before it. P1 is read back even
    // when the command named another program.
    const std::vector<Case> cases{
        {{"P1", "abcde"}, 1, "登録ミスを防止するため、５文字以下の登録はできません。", original},
        {{"P1", QString(101, u'x')}, 1, "101文字です。 100文字以内で設定してください。", original},
        {{" ", "abcdefg"}, 1, "広告が選択されていません。", original},
        {{"P9", "abcdefg"}, 1, "その広告は登録されていません", original},
        {{"P1"}, 1, "使い方", original},
        {{"P1", "  旅行カードの特集　"}, 0, "", "旅行カードの特集　"},
        // The name reaches the store's SQL only as a bound value.
        {{"P1", "x\"'); DROP TABLE TADMaster; --"}, 0, "", "x\"'); DROP TABLE TADMaster; --"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RenameTool(home, c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Arguments.join(u' ').toStdString();
        // Every text starts with an empty string, so success needs its own check that nothing was
        // written.
        if (c.ErrStart.isEmpty()) {
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        } else {
            EXPECT_TRUE(run.Err.startsWith(c.ErrStart)) << run.Err.toStdString();
        }
        // Messages written for message boxes reach the terminal with LF line ends only.
        EXPECT_FALSE(run.Err.contains(u'\r') || run.Out.contains(u'\r')) << run.Err.toStdString();
        auto store = home.OpenStore();
        EXPECT_EQ(ProgramFixture::StoredName(*store, QStringLiteral("P1")), c.StoredP1);
        // Counting the rows shows that the table named inside the typed text still exists.
        EXPECT_NO_THROW(store->Run(QStringLiteral("SELECT COUNT(*) FROM TADMaster")));
    }
}

TEST(RenameCommand, IsRefusedWhileACopyRunsAndChangesNothing) {
    TempProgramFolder home;
    {
        auto store = home.OpenStore();
        ProgramFixture::AddSample(*store);
    }
    SingleCopyLock running(home.Path());
    // Without the lock the rename would go through, as the new name is long enough, and the checks
    // below would mean nothing.
    ASSERT_TRUE(running.TryAcquire());
    const ToolRun run = RenameTool(home, {"P1", "旅行カードの特集"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("ペルキオンが起動中のため、広告名を変更できません。")))
        << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains(u'\r'));
    running.Release();
    // The temporary store lives until the name has been returned by value.
    EXPECT_EQ(ProgramFixture::StoredName(*home.OpenStore(), QStringLiteral("P1")),
              QStringLiteral("旅行カード ABC"));
}
