#include "ProgramFixture.h"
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
    const std::vector<Case> cases{
        {{"P1", "abcde"}, 1, "登録ミスを防止するため、５文字以下の登録はできません。", original},
        {{"P1", QString(101, u'x')}, 1, "101文字です。 100文字以内で設定してください。", original},
        {{" ", "abcdefg"}, 1, "広告が選択されていません。", original},
        {{"P9", "abcdefg"}, 1, "その広告は登録されていません", original},
        {{"P1"}, 1, "使い方", original},
        {{"P1", "  旅行カードの特集　"}, 0, "", "旅行カードの特集　"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RenameTool(home, c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Arguments.join(u' ').toStdString();
        if (c.ErrStart.isEmpty()) {
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        } else {
            EXPECT_TRUE(run.Err.startsWith(c.ErrStart)) << run.Err.toStdString();
        }
        auto store = home.OpenStore();
        EXPECT_EQ(ProgramFixture::StoredName(*store, QStringLiteral("P1")), c.StoredP1);
    }
}
