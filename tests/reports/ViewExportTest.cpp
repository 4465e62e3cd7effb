/*
 * Runs the view command through CliDispatch::Run on the imported golden store and compares the
 * exported files with grids built directly from the same store. ReadBack lets a Python script
 * parse a file and return it as JSON, and ExpectSameAsGrid compares that cell by cell, so the
 * writers are not checked by their own code. The other tests cover what may go to the output
 * stream and which targets are refused. Exports go to a second temporary folder, because a file
 * inside the program folder is refused.
 */
#include "cli/CliDispatch.h"
#include "cli/CliViews.h"
#include "reports/GoldenStore.h"
#include "reports/MonthViews.h"
#include "reports/ReportFormats.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The words serve twice: ViewChoice::Parse makes the expected grid from them, and they open the
// command line of the export.
const QStringList GridViews[] = {
    {"months"}, {"programs"}, {"month-days", "200501"}, {"month-programs", "200501"}, {"day", "2005/01/17"},
};

struct FileFormat {
    QStringList Arguments;
    const char* Reader; // the read_export.py kind
};

const FileFormat Formats[] = {
    {{"--format", "csv"}, "csv-utf8"},
    {{"--format", "csv", "--encoding", "cp932"}, "csv-cp932"},
    {{"--format", "xlsx"}, "xlsx"},
};

struct Dispatched {
    int ExitCode;
    QString Out;
    QString Err;
};

// The file as a spreadsheet program reads it, through Python's csv module or openpyxl.
QJsonObject ReadBack(const char* kind, const QString& path) {
    QProcess python;
    // Interpreter and script come from macros set by the build. A run that fails or prints no JSON
    // adds a failure or gives an empty object, which then fails the row count in ExpectSameAsGrid.
    python.start(QStringLiteral(PERUKION_PYTHON),
                 {QStringLiteral(PERUKION_READ_EXPORT), QString::fromLatin1(kind), path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class ViewExport : public ::testing::Test {
protected:
    // A fatal failure inside Import only returns from Import; the wrapper passes it on, so the
    // test body is not run on a half-filled store.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(GoldenStore::Import(Home)); }

    // Callers give the words after "view"; the home folder is always the fixture's own. Both
    // streams are flushed before their strings are returned.
    Dispatched Dispatch(const QStringList& arguments) {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int exitCode = CliDispatch::Run(QStringList{"--home", Home.Path(), "view"} + arguments,
                                              QString(), outStream, errStream);
        outStream.flush();
        errStream.flush();
        return {exitCode, out, err};
    }

    QString OutFile(const QString& name) const { return Outside.filePath(name); }

    TempProgramFolder Home;
    QTemporaryDir Outside;
};

void ExpectSameAsGrid(const ReportGrid& grid, const QJsonObject& file, bool workbook) {
    const QJsonArray rows = file.value("rows").toArray();
    // The golden views have no empty row: every grid row is exported.
    ASSERT_EQ(rows.size(), grid.RowCount());
    // A cell comes back as a pair of kind and value, so index 1 is the content.
    const QJsonArray header = rows.at(0).toArray();
    ASSERT_EQ(header.size(), grid.ColumnCount());
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        // Two headers differ from the grid. The rate gains its unit, since its cells are written
        // without the percent sign, and the key column gets a name where the grid has an empty
        // one.
        QString expected = grid.Text(0, column);
        if (grid.Kind(column) == ReportGrid::ColumnKind::Rate)
            expected = QStringLiteral("クリック率(%)");
        if (grid.Kind(column) == ReportGrid::ColumnKind::Hidden)
            expected = QStringLiteral("プログラムID");
        EXPECT_EQ(header.at(column).toArray().at(1).toString(), expected) << column;
    }
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QJsonArray cells = rows.at(row).toArray();
        ASSERT_EQ(cells.size(), grid.ColumnCount()) << row;
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            const QJsonArray cell = cells.at(column).toArray();
            const QString kind = cell.at(0).toString();
            // The number is asked for before the text: a zero whose text was emptied must still be
            // exported as 0, not as an empty cell.
            if (const auto number = grid.Number(row, column)) {
                double value = 0;
                if (workbook) {
                    EXPECT_EQ(kind, "n") << row << "," << column;
                    value = cell.at(1).toDouble();
                } else {
                    bool plain = false;
                    value = cell.at(1).toString().toDouble(&plain);
                    EXPECT_TRUE(plain)
                        << cell.at(1).toString().toStdString() << " at " << row << "," << column;
                }
                EXPECT_EQ(value, *number) << row << "," << column;
            } else if (grid.Text(row, column).isEmpty()) {
                EXPECT_TRUE(cell.at(1).toString().isEmpty()) << row << "," << column;
            } else {
                EXPECT_EQ(kind, "s") << row << "," << column;
                EXPECT_EQ(cell.at(1).toString(), grid.Text(row, column)) << row << "," << column;
            }
        }
    }
}

TEST_F(ViewExport, EveryViewReadsBackAsTheGridsNumbersAndNames) {
    const auto store = Home.OpenStore();
    for (const QStringList& view : GridViews) {
        ViewChoice choice = ViewChoice::Parse(view);
        const ReportGrid grid = choice.Build(*store, ReportViews::DesignGridWidth);
        // With the header alone the comparisons below would pass without having checked a figure.
        ASSERT_GT(grid.RowCount(), 1) << view.join(' ').toStdString();
        for (const FileFormat& format : Formats) {
            SCOPED_TRACE((view.join(' ') + " as " + format.Reader).toStdString());
            const bool workbook = QByteArray(format.Reader) == "xlsx";
            // View and format together make the name unique; a second export to the same path
            // would be refused without --force.
            const QString path = OutFile(view.first() + u'-' + QString::fromLatin1(format.Reader) +
                                         (workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
            const Dispatched run = Dispatch(view + format.Arguments + QStringList{"--out", path});
            ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            EXPECT_TRUE(run.Out.isEmpty());
            const QJsonObject file = ReadBack(format.Reader, path);
            ExpectSameAsGrid(grid, file, workbook);
            if (!workbook) {
                // The byte order mark belongs to the UTF-8 file and must be absent in code page
                // 932. CSV has no styles, so the loop goes on to the next format here.
                EXPECT_EQ(file.value("bom").toBool(), QByteArray(format.Reader) == "csv-utf8");
                EXPECT_TRUE(file.value("crlf").toBool());
                continue;
            }
            EXPECT_TRUE(file.value("headerBold").toBool());
            // Sheet rows count from 1 and grid rows from 0: the total in grid row 1 is expected as
            // marked row 2. Views without a total must have no marked row.
            EXPECT_EQ(file.value("markedRows").toArray(),
                      grid.TotalRow() == ReportGrid::NoRow ? QJsonArray() : QJsonArray{grid.TotalRow() + 1});
            const QJsonArray widths = file.value("widths").toArray();
            const QJsonArray formats = file.value("formats").toArray();
            for (int column = 0; column < grid.ColumnCount(); ++column) {
                if (grid.Kind(column) != ReportGrid::ColumnKind::Money)
                    continue;
                EXPECT_EQ(formats.at(column).toArray(), QJsonArray{"#,##0"}) << column;
                // The column must be at least as many characters wide as its longest amount with
                // separators: 1,234,567 needs 9. A narrower one would show as ### in a
                // spreadsheet.
                for (int row = 1; row < grid.RowCount(); ++row)
                    EXPECT_GE(widths.at(column).toDouble(),
                              ReportFormats::Money(grid.Whole(row, column).value_or(0)).size())
                        << row << "," << column;
            }
        }
    }
}

TEST_F(ViewExport, TheOutputStreamTakesTextFormatsOnly) {
    const Dispatched csv = Dispatch({"months", "--format", "csv"});
    ASSERT_EQ(csv.ExitCode, 0) << csv.Err.toStdString();
    // The stream carries characters, so the byte order mark appears as the single character
    // U+FEFF.
    EXPECT_TRUE(csv.Out.startsWith(QStringLiteral("\uFEFF年月,合計(円)\r\nこれまでの累計,")))
        << csv.Out.toStdString();
    const Dispatched tsv = Dispatch({"months", "--format", "tsv"});
    // Naming tsv must give the same output as naming no format.
    EXPECT_EQ(tsv.Out, Dispatch({"months"}).Out);

    // A workbook and code page 932 are bytes that a text stream cannot carry, so the command must
    // stop without output and tell the user to name a file with --out.
    for (const QStringList& arguments : {QStringList{"months", "--format", "xlsx"},
                                         QStringList{"months", "--format", "csv", "--encoding", "cp932"}}) {
        const Dispatched run = Dispatch(arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains("--out")) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

TEST_F(ViewExport, RefusesFilesItMustNotWriteAndLeavesThemAsTheyWere) {
    const QString existing = OutFile("old.csv");
    {
        // The inner block closes the file, so its content is on disk before the command meets it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // A folder that refuses new files; the superuser passes permission bits, so it gets one of the
    // system's own.
    QTemporaryDir readOnly;
    ASSERT_TRUE(QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString readOnlyFile =
        (::geteuid() == 0 ? QStringLiteral("/sys/kernel") : readOnly.path()) + QStringLiteral("/months.csv");

    // In order: a target inside the program folder, an existing file, a folder that takes no new
    // file, and then four wrong uses that must be answered with the usage text, such as periods as
    // CSV or an encoding given for tsv.
    const struct {
        QStringList Arguments;
        const char* Says;
    } cases[] = {
        {{"months", "--format", "csv", "--out", Home.File("months.csv")}, ""},
        {{"months", "--format", "csv", "--out", existing}, "--force"},
        {{"months", "--format", "xlsx", "--out", readOnlyFile}, "保存できませんでした"},
        {{"periods", "--format", "csv", "--out", OutFile("periods.csv")}, "使い方"},
        {{"months", "--format", "pdf", "--out", OutFile("months.pdf")}, "使い方"},
        {{"months", "--format", "tsv", "--encoding", "cp932"}, "使い方"},
        {{"months", "--force"}, "使い方"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const Dispatched run = Dispatch(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_FALSE(run.Err.isEmpty());
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Says))) << run.Err.toStdString();
    }
    // A refusal must leave nothing behind, not even an empty file.
    EXPECT_FALSE(QFile::exists(Home.File("months.csv")));
    EXPECT_FALSE(QFile::exists(readOnlyFile));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    // Closed so that the forced export can replace the file and the same object can open it again.
    old.close();

    const Dispatched forced = Dispatch({"months", "--format", "csv", "--out", existing, "--force"});
    EXPECT_EQ(forced.ExitCode, 0) << forced.Err.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The mark at the start shows that --force put the new export in place of "old".
    EXPECT_TRUE(old.readAll().startsWith("\xEF\xBB\xBF"));
}

} // namespace
