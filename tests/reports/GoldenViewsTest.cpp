/*
 * Checks the text of each view in one table by two routes: the command dispatch called inside the
 * test process, and the command line tool run as its own process. Both are held against the same
 * reference files, so a difference between the routes shows as a failure of one test. A separate
 * test covers arguments and folders the view command must refuse.
 */
#include "cli/CliDispatch.h"
#include "reports/GoldenStore.h"
#include "support/CliTool.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Reference is a file name in the golden folder; CliArguments is what follows "view" on the
// command line, so a new view needs just one more table row and its file.
struct GoldenView {
    const char* Reference;
    QStringList CliArguments;
};

// Every view of the golden store, with the perukion-cli view arguments that print it.
const GoldenView GoldenViews[] = {
    {"periods.txt", {"periods"}},
    {"dates-200501.txt", {"dates", "200501"}},
    {"months.tsv", {"months"}},
    {"programs.tsv", {"programs"}},
    {"month-days-200501.tsv", {"month-days", "200501"}},
    {"month-programs-200501.tsv", {"month-programs", "200501"}},
    {"day-20050117.tsv", {"day", "2005/01/17"}},
    {"day-20050118.tsv", {"day", "2005/01/18"}},
};

class GoldenViewsTest : public ::testing::Test {
protected:
    // Import reports by fatal failures, which would otherwise end only Import; gtest skips the
    // test body after one in SetUp.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(GoldenStore::Import(Home)); }

    // The view as the tool's own dispatch prints it, in this process.
    QString Dispatch(const QStringList& view) {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int exitCode = CliDispatch::Run(QStringList{"--home", Home.Path(), "view"} + view, QString(),
                                              outStream, errStream);
        // The streams buffer their output, so both strings may be incomplete until they are
        // flushed.
        outStream.flush();
        errStream.flush();
        // ASSERT needs a function that returns void, so a failure is noted here and the text is
        // still returned for comparison.
        EXPECT_EQ(exitCode, 0) << err.toStdString();
        return out;
    }

    TempProgramFolder Home;
};

TEST_F(GoldenViewsTest, EveryViewOfTheImportedReportsMatchesItsReference) {
    for (const GoldenView& view : GoldenViews) {
        SCOPED_TRACE(view.Reference);
        GoldenStore::ExpectMatches(QString::fromLatin1(view.Reference), Dispatch(view.CliArguments));
    }
}

TEST_F(GoldenViewsTest, TheCommandLineToolPrintsTheSameViews) {
    for (const GoldenView& view : GoldenViews) {
        SCOPED_TRACE(view.Reference);
        const ToolRun run = RunCli(QStringList{"--home", Home.Path(), "view"} + view.CliArguments);
        // The exit code and output mean something only for a run that ended, so nothing further is
        // checked otherwise.
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        GoldenStore::ExpectMatches(QString::fromLatin1(view.Reference), run.Out);
    }
}

TEST(ViewCommand, RefusesWhatItCannotShow) {
    TempProgramFolder home;
    TempProgramFolder noStore(false);
    // Home is a reference, so both folders are declared before the table. The refused arguments
    // include one too many, one missing, a period with a dash or five digits, an unpadded month
    // and text after a complete date.
    const struct {
        const TempProgramFolder& Home;
        QStringList Arguments;
        const char* Says;
    } cases[] = {
        {home, {}, "使い方"},
        {home, {"weeks"}, "使い方"},
        {home, {"months", "200501"}, "使い方"},
        {home, {"dates"}, "使い方"},
        {home, {"month-days", "2005-01"}, "使い方"},
        {home, {"month-programs", "20051"}, "使い方"},
        {home, {"day", "2005/1/17"}, "使い方"},
        {home, {"day", "2005/01/17'--"}, "使い方"},
        {noStore, {"months"}, "データ保管用ファイルが見つかりません"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunCli(QStringList{"--home", c.Home.Path(), "view"} + c.Arguments);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments.join(' ').toStdString();
        // The reason goes to the error stream, and the output stays empty so that nothing can be
        // taken for a view.
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Says))) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

} // namespace
