/*
 * Runs the report views through seven outputs of the command-line tool and checks that a missing
 * or wrong argument is refused and that a right one gives the grid's figures. ViewOutputs takes a
 * view's index in ReportViewTable; for each output and each Given case, Words makes the command
 * words, the words are run against the program folder in Home, and the result is held against a
 * grid built from the same words. SetUp has to fill Home first, because both the runs and the
 * comparison grid work on it. A separate test at the end pins which texts ViewWords takes for
 * months and dates.
 */
#include "cli/CliCommands.h"
#include "printing/FakePrinterCatalog.h"
#include "printing/PdfText.h"
#include "printing/PrinterChoice.h"
#include "reports/GoldenStore.h"
#include "reports/MonthViews.h"
#include "reports/ReportGridTsv.h"
#include "support/CliTool.h"
#include "views/ReportViewTable.h"
#include "views/ViewChoice.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

// Every view of the table through every output of the tool, with no argument, a wrong one and the
// right one: the outputs refuse alike, name the word at fault, and say the same figures.
namespace {

using Argument = ReportView::Argument;

// WithoutData is a well-formed word for a time that has no results, so the run must succeed with
// an empty report, while Wrong must be refused.
enum class Given { Missing, Wrong, Right, WithoutData };

// The wrong month and date have the right shape but are not on the calendar (month 13, 30
// February), so a check of the pattern alone would let them through. Service has no word of its
// own for WithoutData and gives the right one, so that case means an empty report just where the
// last argument is a month or a date.
QString Word(Argument argument, Given given) {
    switch (argument) {
    case Argument::Month:
        return given == Given::Wrong         ? QStringLiteral("200513")
               : given == Given::WithoutData ? QStringLiteral("209901")
                                             : QStringLiteral("200501");
    case Argument::Date:
        return given == Given::Wrong         ? QStringLiteral("2005/02/30")
               : given == Given::WithoutData ? QStringLiteral("2099/01/01")
                                             : QStringLiteral("2005/01/17");
    case Argument::Service:
        return given == Given::Wrong ? QStringLiteral("nosuch") : QStringLiteral("valuecom");
    }
    return QString();
}

// The view's words for the case; the word at fault in the second.
std::pair<QStringList, QString> Words(const ReportView& view, Given given) {
    // The view's name comes first, then one word per argument in the view's order. For the
    // arguments Month and Service, Wrong gives the name, "200501" and "nosuch", with "nosuch" as
    // the fault.
    QStringList words{view.CliName};
    QString fault;
    // Only the last argument is missing or wrong; the others are right.
    for (const Argument argument : view.Arguments)
        words << Word(argument,
                      argument == view.Arguments.last() && given != Given::Missing ? given : Given::Right);
    // With the last word gone there is nothing wrong to quote, so the refusal is expected to name
    // the view. For a view without arguments the fault stays empty, which the test takes as a sign
    // to skip the case.
    if (given == Given::Missing && !view.Arguments.isEmpty()) {
        words.removeLast();
        fault = view.CliName;
    } else if (given == Given::Wrong) {
        // Even a view without arguments can be given a wrong word: one too many. Either way the
        // word at fault is then the last one.
        if (view.Arguments.isEmpty())
            words << QStringLiteral("x");
        fault = words.last();
    }
    return {words, fault};
}

// ExitCode starts at -1, so a run that never sets it matches neither the expected 0 nor the
// expected 1.
struct Outcome {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class ViewOutputs : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A fatal failure inside Import only returns from Import itself; the wrapper makes SetUp
        // stop as well, before it changes a store that was not filled.
        ASSERT_NO_FATAL_FAILURE(GoldenStore::Import(Home));
        // Another service's results of January 2005, one confirmed and one pending.
        auto store = Home.OpenStore();
        // The largest earner of the newest report ends a week after it, for the endings.
        store->Run(QStringLiteral(
            "UPDATE TProgramReportMaster SET EndDate = '2005/02/10' WHERE ProID = (SELECT ProID FROM "
            "TActionMaster WHERE ActDate = '2005/02/03' ORDER BY YesUri DESC, ProID LIMIT 1)"));
        // Both results belong to the same month and service but differ in status, so each status
        // gets its own row in TServiceMonthSum: 1200 confirmed and 3400 pending. The sums are
        // written here by hand and must change together with the results.
        for (const auto& [key, status, reward] :
             {std::tuple{"r1", "confirmed", 1200}, std::tuple{"r2", "pending", 3400}}) {
            // The values are bound in the order of the question marks, and the key is passed
            // twice: once for ResultKey and once for ServiceResultID.
            store->Run(
                QStringLiteral("INSERT INTO TServiceResult (AFID, ResultKey, ResultDate, ResultYM, ItemName, "
                               "Reward, Currency, Status, ServiceResultID, SourceFile, ImportedAt) "
                               "VALUES ('valuecom', ?, '2005/01/10', '200501', '旅行の予約', ?, 'JPY', ?, ?, "
                               "'f.csv', '2005-01-20')"),
                {QString::fromLatin1(key), reward, QString::fromLatin1(status), QString::fromLatin1(key)});
            store->Run(
                QStringLiteral("INSERT INTO TServiceMonthSum VALUES ('200501', 'valuecom', 'JPY', ?, ?, 1)"),
                {QString::fromLatin1(status), reward});
        }
    }

    const ReportView& View() const { return ReportViewTable::All().at(static_cast<std::size_t>(GetParam())); }

    // Builds the expected side straight from the store, past the command under test. A function
    // that returns a value cannot use ASSERT, so words that do not parse record a failure and give
    // an empty grid.
    ReportGrid Grid(const QStringList& words) {
        ViewChoice choice = ViewChoice::Parse(words);
        EXPECT_TRUE(choice.View) << choice.Message.toStdString();
        return choice.View ? choice.Build(*Home.OpenStore(), ReportViews::DesignGridWidth) : ReportGrid();
    }

    Outcome InProcess(const QString& subcommand, const QStringList& arguments) {
        Outcome run;
        QTextStream out(&run.Out);
        QTextStream err(&run.Err);
        const CliContext context{Home.Path(), Home.AppSettings(), out, err};
        // Whatever is not "view" goes to the print command, so "chart" must not be passed in here;
        // the test runs it through RunCli instead.
        run.ExitCode = subcommand == QStringLiteral("view") ? RunViewCommand(context, arguments)
                                                            : RunPrintCommandOn(context, arguments, Printers);
        out.flush();
        err.flush();
        return run;
    }

    QString File(const QString& name) const { return Outside.filePath(name); }

    TempProgramFolder Home;
    // Members are initialised in the order of declaration: PrinterOutput needs Outside, and
    // Printers needs PrinterOutput, so these three must keep their order.
    QTemporaryDir Outside;
    const QString PrinterOutput = Outside.filePath(QStringLiteral("printer.pdf"));
    // The catalogue's one printer writes to PrinterOutput, which lets the test read a printed job
    // back just as it reads a PDF file.
    const PrinterChoice Printers{std::make_shared<FakePrinterCatalog>(QList<FakePrinterCatalog::Printer>{
        {QStringLiteral("事務所"), QMarginsF(12, 12, 12, 12), PrinterOutput}})};
};

// One output: its subcommand, the arguments after the view's words and the file it writes, if any.
struct Output {
    const char* Name;
    const char* Subcommand;
    QStringList Options;
    // Empty when the output goes to standard output; the test then skips the checks on the file.
    QString Path;
};

// A path appears twice in an entry, once as an option for the command and once for the test to
// look at, and both must agree. The printer's entry names no file among its options, so its path
// is handed in by the fixture.
std::vector<Output> Outputs(const QTemporaryDir& folder, const QString& printerOutput) {
    const auto path = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };
    return {
        {"tsv", "view", {}, QString()},
        {"csv", "view", {"--format", "csv", "--force", "--out", path("v.csv")}, path("v.csv")},
        {"csv cp932",
         "view",
         {"--format", "csv", "--encoding", "cp932", "--force", "--out", path("v932.csv")},
         path("v932.csv")},
        {"xlsx", "view", {"--format", "xlsx", "--force", "--out", path("v.xlsx")}, path("v.xlsx")},
        {"pdf", "print", {"--force", "--pdf", path("v.pdf")}, path("v.pdf")},
        {"printer", "print", {"--printer", "事務所"}, printerOutput},
        {"png", "chart", {"--force", "--png", path("v.png"), "--size", "900x600"}, path("v.png")},
    };
}

TEST_P(ViewOutputs, RefuseAlikeAndSayTheGridsFigures) {
    for (const Output& output : Outputs(Outside, PrinterOutput)) {
        for (const Given given : {Given::Missing, Given::Wrong, Given::Right, Given::WithoutData}) {
            // Plain names rather than a structured binding, which clang 14 cannot capture in a lambda.
            const std::pair<QStringList, QString> worded = Words(View(), given);
            const QStringList& words = worded.first;
            const QString& fault = worded.second;
            // A view without arguments misses none and has no argument to find nothing with.
            if ((given == Given::Missing && fault.isEmpty()) ||
                (given == Given::WithoutData && View().Arguments.isEmpty()))
                continue;
            SCOPED_TRACE((QString::fromLatin1(output.Name) + u' ' + words.join(u' ')).toStdString());
            // The cases of one output share a file name. Without the removal, the file from the
            // Right case would still be there for WithoutData and would hide a run that wrote
            // nothing.
            if (!output.Path.isEmpty())
                QFile::remove(output.Path);
            const QString subcommand = QString::fromLatin1(output.Subcommand);
            // The lambda is called on the spot to turn the ToolRun into an Outcome, so that the
            // checks below treat both ways of running alike.
            const Outcome run = subcommand == QStringLiteral("chart")
                                ? [&] {
                                      const ToolRun tool = RunCli(QStringList{"--home", Home.Path(), "chart"} + words +
                                                                  output.Options);
                                      return Outcome{tool.ExitCode, tool.Out, tool.Err};
                                  }()
                                : InProcess(subcommand, words + output.Options);
            // A refusal means exit code 1, the fault named on the error stream and no file left
            // behind; there is no grid to compare, so the loop goes on to the next case.
            if (given == Given::Missing || given == Given::Wrong) {
                EXPECT_EQ(run.ExitCode, 1);
                EXPECT_TRUE(run.Err.contains(fault)) << run.Err.toStdString();
                if (!output.Path.isEmpty()) {
                    EXPECT_FALSE(QFile::exists(output.Path));
                }
                continue;
            }
            // Fatal on purpose: the checks below read the file that a successful run leaves. It
            // ends the whole test for this view, so later outputs are not tried.
            ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            const ReportGrid grid = Grid(words);
            const bool empty = given == Given::WithoutData;
            if (QByteArray(output.Name) == "tsv") {
                EXPECT_EQ(run.Out, ReportGridTsv::Write(grid));
                if (empty) {
                    // The heading line ends with the single line break, so a second one would mean
                    // a data row.
                    EXPECT_EQ(run.Out.count(u'\n'), 1) << "the headings alone";
                }
            }
            if (subcommand == QStringLiteral("print")) {
                const QStringList pages = PdfPageTexts(output.Path);
                ASSERT_FALSE(pages.isEmpty());
                // Every figure of the first page's rows is on the page as the grid writes it.
                const QString all = pages.join(u'\n');
                // Row 0 holds the headings. The bound keeps to rows 1 to 19: a grid of 50 rows has
                // 19 checked, one of 5 rows has 4.
                for (int row = 1; row < std::min(grid.RowCount(), 20); ++row) {
                    for (int column = 1; column < grid.ColumnCount(); ++column) {
                        // An empty text is contained in any page, so checking it would prove
                        // nothing.
                        if (grid.Number(row, column) && !grid.Text(row, column).isEmpty()) {
                            EXPECT_TRUE(all.contains(grid.Text(row, column)))
                                << grid.Text(row, column).toStdString() << " at " << row << "," << column;
                        }
                    }
                }
                // A heading may wrap within its column, at its space.
                EXPECT_TRUE(pages.first().contains(grid.Text(0, 1).section(u' ', 0, 0)));
            } else if (subcommand == QStringLiteral("chart")) {
                QImage image;
                // Naming the format makes the load depend on the content being PNG, whatever the
                // file is called.
                ASSERT_TRUE(image.load(output.Path, "PNG"));
                EXPECT_EQ(image.size(), QSize(900, 600));
                // Compared with the flag, this works both ways: the "no data" line must appear for
                // an empty report and must be absent otherwise.
                EXPECT_EQ(run.Out.contains(QStringLiteral("データがありません。")), empty)
                    << run.Out.toStdString();
            } else if (!output.Path.isEmpty()) {
                EXPECT_TRUE(QFile::exists(output.Path));
            }
        }
    }
}

// The parameters are indices, so a view added to the table is tested without a change here.
// GoogleTest allows no hyphen in a test name, hence their removal; two names that differ in
// hyphens alone would collide.
INSTANTIATE_TEST_SUITE_P(EveryView, ViewOutputs,
                         ::testing::Range(0, static_cast<int>(ReportViewTable::All().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             QString name =
                                 ReportViewTable::All().at(static_cast<std::size_t>(info.param)).CliName;
                             return name.remove(u'-').toStdString();
                         });

TEST(ViewWords, TakeOnlyDaysAndMonthsOfTheCalendar) {
    // "000112" is December of the year 1, the lowest year tried that is accepted; "000001" below
    // is January of the year 0 and is refused.
    for (const char* month : {"200501", "200512", "000112"})
        EXPECT_TRUE(ViewWords::IsYearMonth(QString::fromLatin1(month))) << month;
    // The last text has six characters as it should, but they are full-width digits, which also is
    // why this list is read as UTF-8 and not as Latin-1.
    for (const char* month : {"200513", "200500", "20051", "2005/01", "000001", "２００５０１"})
        EXPECT_FALSE(ViewWords::IsYearMonth(QString::fromUtf8(month))) << month;
    // 2004 is a leap year, so 29 February is accepted here and refused for 2005 below.
    for (const char* date : {"2004/02/29", "2005/12/31"})
        EXPECT_TRUE(ViewWords::IsDate(QString::fromLatin1(date))) << date;
    // Besides days and months off the calendar, this refuses a missing leading zero, the day
    // written first and hyphens as separators.
    for (const char* date :
         {"2005/02/29", "2005/02/30", "2005/13/01", "2005/1/17", "17/01/2005", "2005-01-17"})
        EXPECT_FALSE(ViewWords::IsDate(QString::fromLatin1(date))) << date;
}

} // namespace
