/*
 * Compares the program's import, views, exit, start, backup, undo and PDF output with plain
 * counterparts, and prints one table. Each group is a function that prepares its stores and
 * reports untimed, measures through Interleaved or RunMeasured, and returns finished rows.
 * Measurements that write work on copies or on new empty stores, so the cached stores serve the
 * next run unchanged. Failures inside a measurement mark its row; failures while preparing end the
 * whole run. main picks the groups by name, prints the rows and turns them into the exit code.
 */
#include "BackupRow.h"
#include "Interleaved.h"
#include "MeasuredRun.h"
#include "RawImport.h"
#include "generator/StoreGenerator.h"

#include "app/Shutdown.h"
#include "import/A8ReportFormat.h"
#include "import/ReportFile.h"
#include "import/ReportImporter.h"
#include "platform/Cp932Text.h"
#include "platform/FontSubstitutions.h"
#include "platform/ProgramFolder.h"
#include "printing/PrinterChoice.h"
#include "printing/ReportPrintJob.h"
#include "program/Settings.h"
#include "reports/MonthViews.h"
#include "reports/PeriodList.h"
#include "reports/ReportGrid.h"
#include "reports/TotalsViews.h"
#include "services/AllServicesView.h"
#include "services/OtherServiceRows.h"
#include "store/StoreDb.h"
#include "views/ReportViewTable.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

// Every figure of the program beside its raw baseline, taken in turn in the same run, as one
// table: measure, program, baseline, ratio, goal. Exits 1 when a row misses its goal.
namespace {

const QString Password = Settings::Defaults().DatabasePassword;
// Factor from nanoseconds to milliseconds: 2,500,000 ns give 2.5.
constexpr double Ms = 1e-6;

// The text is put into the local 8-bit encoding because Interleaved reads what() back with
// fromLocal8Bit; another encoding here would garble paths in the table.
std::runtime_error Failure(const QString& text) {
    return std::runtime_error(text.toLocal8Bit().toStdString());
}

// The tool and the helper programs are expected in the folder of this one. The application object
// must exist before the first call, as Qt takes the folder from it.
QString Beside(const QString& name) {
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

// A copy of a generated store beside it (same file system), so the cached one stays as made.
struct WorkingCopy {
    // Deletes the folder when the copy goes out of scope, so a WorkingCopy has to outlive every
    // use of its path.
    QTemporaryDir Dir;
    explicit WorkingCopy(const QString& source)
        : Dir(StoreGenerator::CacheFolder() + QStringLiteral("/work-XXXXXX")) {
        if (!Dir.isValid() ||
            !QFile::copy(ProgramFolder::StorePath(source), ProgramFolder::StorePath(Folder())))
            throw Failure(QStringLiteral("cannot copy the store of %1").arg(source));
    }
    // Ends in a slash, as callers append file names directly.
    QString Folder() const { return Dir.path() + u'/'; }
};

// A big site: five times the programs of the other stores.
constexpr int BigSite = 5000;

// Gives the cached folder itself, not a copy. A caller that writes must wrap it in a WorkingCopy
// first; Views reads it in place.
QString GeneratedStore(int years, int programs = 1000) {
    GeneratedStoreShape shape;
    shape.Years = years;
    shape.Programs = programs;
    return StoreGenerator::EnsureStore(shape, Password);
}

// The usual 1,000 programs leave the name as it is, so rows of a big site can be told from the
// normal ones in the same table.
QString Sized(const QString& measure, int programs) {
    return programs == 1000 ? measure : QStringLiteral("%1, %L2 programs").arg(measure).arg(programs);
}

// Day 0 is the first day after the generated figures: a 10-year store starting in 2005 gives
// 2015/01/01, and day 40 gives 2015/02/10. The years must match those of the store, or the date
// falls among days that are already filled.
QString DateAfter(int years, int day) {
    return QDate(GeneratedStoreShape{}.FirstYear + years, 1, 1)
        .addDays(day)
        .toString(QStringLiteral("yyyy/MM/dd"));
}

// A report of the generator's programs 0 … count-1, in code page 932 without quotes, as the
// raw baseline reads it too. Each day's report has figures of its own, as a real one has, so
// that no import takes it for one already imported.
QString WriteReport(const QString& folder, int count, int day = 0) {
    QStringList lines{A8ReportFormat::HeaderText()};
    for (int p = 0; p < count; ++p) {
        QStringList cells{
            StoreGenerator::AdvertiserId(p),
            QStringLiteral("広告主%1").arg(p / 2),
            StoreGenerator::CategoryName(p),
            StoreGenerator::ProgramId(p),
            QStringLiteral("プログラム%1 お得なキャンペーン").arg(p),
            QStringLiteral("https://example.com/program/%1").arg(p),
            QStringLiteral("2005/01/01"),
            QString(),
            QStringLiteral("季節のギフトを紹介します。<br>送料無料キャンペーン中！<br>詳しくはサイトで。"),
            QStringLiteral("2005/01/02")};
        // Figures lie between 1 and 5000 and are never 0, so each program counts as active and has
        // rewards in both months. The day shifts every figure by 13: program 0 moves from column +
        // 1 on day 0 to column + 14 on day 1.
        for (int column = A8ReportFormat::FirstFigureColumn; column <= A8ReportFormat::LastWholeNumberColumn;
             ++column)
            cells.append(QString::number((p * 7 + column + day * 13) % 5000 + 1));
        cells << QStringLiteral("1.25") << QStringLiteral("契約中");
        // Cells are joined without quoting, so no cell text may hold a comma or a line break.
        lines.append(cells.join(u','));
    }
    // Count and day are both in the name, so reports for different rows can share the folder. The
    // same pair writes the same bytes again, which lets two groups ask for it independently.
    const QString path = QDir(folder).filePath(QStringLiteral("report-%1-%2.csv").arg(count).arg(day));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(*Cp932Text::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0)
        throw Failure(QStringLiteral("cannot write %1").arg(path));
    return path;
}

// Covers the whole life of the process, from its start to Qt noticing its end. Throws when it
// cannot start, crashes, exits with a code other than 0, or runs longer than five minutes, with
// its stderr in the message.
double TimeProcess(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw Failure(
            QStringLiteral("%1 %2: %3")
                .arg(program, arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError())));
    // Read before the wait, so that a backup still running in the background is not charged to the
    // command.
    const double ms = static_cast<double>(timer.nsecsElapsed()) * Ms;
    WaitForBackgroundBackup(arguments);
    return ms;
}

// Runs the work once; an exception passes through to Interleaved and fails the row.
template <typename F> double Time(F&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) * Ms;
}

// The caller owns the connection; it closes when the pointer goes.
std::unique_ptr<StoreDb> OpenStore(const QString& folder) {
    StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(folder), Password);
    if (!opened.Store)
        throw Failure(QStringLiteral("cannot open %1").arg(folder));
    return std::move(opened.Store);
}

// Opens and closes the store within the call, so both are part of the measured time, as they are
// for the raw import, which is given just the folder. The records come in already parsed, which
// leaves reading the file out of the figure.
void ImportInProcess(const QString& folder, const QString& date, const QList<CsvReader::Row>& records) {
    auto store = OpenStore(folder);
    const ReportImporter::Result result = ReportImporter(*store, folder).Run(date, records);
    if (result.Kind != ReportImporter::Outcome::Completed)
        throw Failure(result.Message);
}

void RawImportInProcess(const QString& folder, const QString& date, const RawImport::Records& records) {
    // An empty string means success; any other text is the reason of the failure.
    const std::string error =
        RawImport::Run(QFile::encodeName(folder).toStdString(), date.toStdString(), records);
    if (!error.empty())
        throw std::runtime_error(error);
}

// Every kept sum of A8's rows, as text in key order (the tables have no rowid).
std::string KeptSums(const QString& folder) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ProgramFolder::StorePath(folder)).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and that one has to be closed
        // too.
        sqlite3_close(db);
        throw Failure(QStringLiteral("cannot open %1").arg(folder));
    }
    std::string text;
    for (const char* table : {"TRewardPeriodSum", "TRewardProgramSum", "TActionDaySum", "TActionMonthSum"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &statement, nullptr);
        text += table;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* value = sqlite3_column_text(statement, c);
                // NULL is spelled out so that it differs from an empty text, and the bar ends each
                // value: without it the cells 1, 23 and 12, 3 would both read as 123.
                text += value ? reinterpret_cast<const char*>(value) : "NULL";
                text += '|';
            }
            text += '\n';
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

// The baseline does the program's work only if it leaves the same sums.
RatioRow SameSums(RatioRow row, const QString& program, const QString& baseline) {
    // Makes sense once both copies have taken the same reports on the same dates. A difference
    // fails the row whatever its ratio, as a baseline that does less work would be no measure.
    if (KeptSums(program) != KeptSums(baseline))
        row.Problem = QStringLiteral("the baseline's kept sums differ from the program's");
    return row;
}

// A day's report names every program of the store (a big site's has 5,000 records).
RatioRow DailyImportAsProcess(int years, const QString& reports, int programs = 1000) {
    // Program and baseline each get a copy of the same store, so both start from equal data and
    // neither sees the other's rows.
    const QString source = GeneratedStore(years, programs);
    WorkingCopy program(source);
    WorkingCopy baseline(source);
    std::vector<QString> report;
    // Eight reports for seven measured runs, as Interleaved calls run 0 as a warm-up.
    for (int run = 0; run <= 7; ++run)
        report.push_back(WriteReport(reports, programs, run));
    const RatioRow row = Interleaved(
        QStringLiteral("import %L1 records as a process, %2 year%3")
            .arg(programs)
            .arg(years)
            .arg(years > 1 ? "s" : ""),
        7,
        [&](int run) {
            // Each run imports its own report on its own date, so the stores grow by one day per
            // run, on both sides alike.
            return TimeProcess(Beside(QStringLiteral("perukion-cli")),
                               {QStringLiteral("--home"), program.Folder(), QStringLiteral("import"),
                                QStringLiteral("--date"), DateAfter(years, run), report.at(run)});
        },
        [&](int run) {
            return TimeProcess(Beside(QStringLiteral("bench_raw_import")),
                               {baseline.Folder(), DateAfter(years, run), report.at(run)});
        });
    return SameSums(row, program.Folder(), baseline.Folder());
}

RatioRow DailyImportInProcess(const QString& report) {
    const QString source = GeneratedStore(10);
    WorkingCopy program(source);
    WorkingCopy baseline(source);
    // Both sides parse the report here, before any clock starts; the row compares the writing into
    // the store alone.
    const QList<CsvReader::Row> records = ReportFile::Load(report).Rows.Records;
    const RawImport::Records raw = RawImport::ReadReport(QFile::encodeName(report).toStdString());
    const RatioRow row = Interleaved(
        QStringLiteral("import 1,000 records in the process, 10 years"), 7,
        [&](int run) {
            // The days start at 100, which is 2015/04/11 for this store. The same records serve
            // all eight dates.
            return Time([&] { ImportInProcess(program.Folder(), DateAfter(10, 100 + run), records); });
        },
        [&](int run) {
            return Time([&] { RawImportInProcess(baseline.Folder(), DateAfter(10, 100 + run), raw); });
        });
    return SameSums(row, program.Folder(), baseline.Folder());
}

// Into an empty store: every record a new program with its description file. The folders stay
// until the row is done and the file system is synced before each run, so that no run pays for
// writing back or deleting what an earlier one left.
RatioRow FirstImport(const QString& report, int count) {
    const QList<CsvReader::Row> records = ReportFile::Load(report).Rows.Records;
    const RawImport::Records raw = RawImport::ReadReport(QFile::encodeName(report).toStdString());
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // Makes the folder, the store and the sync outside the timed part; the path stays valid
    // because the vector keeps the folder.
    const auto emptyStore = [&folders] {
        folders.push_back(
            std::make_unique<QTemporaryDir>(StoreGenerator::CacheFolder() + QStringLiteral("/first-XXXXXX")));
        const QString folder = folders.back()->path() + u'/';
        if (const auto error = StoreDb::CreateNew(ProgramFolder::StorePath(folder), Password))
            throw Failure(*error);
        ::sync();
        return folder;
    };
    // One date is enough, as each run starts from a store of its own.
    const QString date = QStringLiteral("2015/01/05");
    // Above 1,000 programs three measured runs replace seven. With the warm-up and both sides that
    // still makes eight folders, against sixteen for the smaller count.
    return Interleaved(
        QStringLiteral("first import of %L1 new programs (rows + files)").arg(count), count > 1000 ? 3 : 7,
        [&](int) {
            const QString folder = emptyStore();
            return Time([&] { ImportInProcess(folder, date, records); });
        },
        [&](int) {
            const QString folder = emptyStore();
            return Time([&] { RawImportInProcess(folder, date, raw); });
        });
}

// The view's own SQL straight through the C API, every column of every row read as text.
double RawQuery(sqlite3* db, const char* sql, const std::vector<std::string>& params) {
    return Time([&] {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        // SQLite numbers parameters from 1. SQLITE_STATIC makes no copy of the text, which is fine
        // here because params outlives the statement.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_STATIC);
        // Adds the length of each value, plus one for each value that is not NULL, so even empty
        // texts count. A total of 0 means that nothing was read, and the baseline would have timed
        // an empty query.
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                bytes += static_cast<size_t>(sqlite3_column_bytes(statement, c)) +
                         (sqlite3_column_text(statement, c) ? 1 : 0);
        }
        sqlite3_finalize(statement);
        if (bytes == 0)
            throw std::runtime_error(std::string("no rows: ") + sql);
    });
}

// Measures six views, each against its own SQL on a second, read-only connection to the same
// store. Nothing is written, so the cached store is used without a copy.
std::vector<RatioRow> Views(int programs = 1000) {
    const QString folder = GeneratedStore(10, programs);
    auto store = OpenStore(folder);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ProgramFolder::StorePath(folder)).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw Failure(QStringLiteral("cannot open the store raw"));
    const QString month = QStringLiteral("2010/06");
    const QString day = QStringLiteral("2010/06/15");
    // A half-open range compared as text: 2010/06/01 to 2010/06/30 sort after 2010/06 and before
    // 2010/07. The same pair also fits the query by month, where the value is 2010/06 itself.
    const std::vector<std::string> monthRange{"2010/06", "2010/07"};
    // Pairs what the program builds with the query that fetches the same data raw. The functions
    // refer to locals of Views and must not outlive it.
    struct View {
        QString Name;
        std::function<void()> Build;
        const char* Sql;
        std::vector<std::string> Params;
    };
    using namespace ReportViews;
    const std::vector<View> views{
        {QStringLiteral("view: month totals"),
         [&] { BuildMonthTotalsView(*store); },
         "SELECT YMName, Total FROM QRYMTotal",
         {}},
        {QStringLiteral("view: program totals"),
         [&] { BuildProgramTotalsView(*store); },
         "SELECT ProName, Total, ProID FROM QRADTotal",
         {}},
        {QStringLiteral("view: a month by day"), [&] { BuildMonthByDayView(*store, month); },
         "SELECT * FROM QADateMaster WHERE ActDate >= ? AND ActDate < ? ORDER BY ActDate", monthRange},
        {QStringLiteral("view: a month by program"), [&] { BuildMonthByProgramView(*store, month, 26880); },
         "SELECT * FROM QAADTotal WHERE ActYM >= ? AND ActYM < ?", monthRange},
        {QStringLiteral("view: a day by program"),
         [&] { BuildDayByProgramView(*store, day, 26880); },
         "SELECT * FROM QADayReport WHERE ActDate = ?",
         {day.toStdString()}},
        {QStringLiteral("view: the period list"),
         [&] { ReportViewTable::PeriodItems(*store); },
         "SELECT YMID, YMName FROM TYMMaster ORDER BY YMID DESC",
         {}},
    };
    std::vector<RatioRow> rows;
    for (const View& view : views) {
        // The goal is a fixed 10 ms for each view; the raw query shows how much of the time SQLite
        // needs by itself.
        RatioRow row = Interleaved(
            Sized(view.Name, programs), 15, [&](int) { return Time(view.Build); },
            [&](int) { return RawQuery(db, view.Sql, view.Params); });
        row.Kind = RatioRow::Goal::Milliseconds;
        row.Limit = 10;
        rows.push_back(row);
    }
    sqlite3_close(db);
    return rows;
}

// The all-services grid on a copy of a generated store with ten years of the five other services
// beside A8's, 300 results a month each, against its two queries straight through the C API.
RatioRow AllServices(int programs) {
    WorkingCopy working(GeneratedStore(10, programs));
    // The connection is a temporary and closes at the end of this statement, so the added rows are
    // in place before the two measured connections open.
    OtherServiceRows::AddTenYears(*OpenStore(working.Folder()));
    auto store = OpenStore(working.Folder());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ProgramFolder::StorePath(working.Folder())).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw Failure(QStringLiteral("cannot open the store raw"));
    RatioRow row = Interleaved(
        Sized(QStringLiteral("view: all services by month"), programs), 15,
        [&](int) { return Time([&] { AllServicesView::Build(*store, false); }); },
        [&](int) {
            // The upper bound is the month with its last digit raised by one: 201006 gives
            // 2010/07. For 201009 the character after 9 is a colon, and 2010/0: still sorts after
            // every day of September and before 2010/10. The times of both queries are added up.
            return RawQuery(db,
                            "SELECT y.YMID, y.YMName, y.Total, (SELECT d.MikakuteiUri FROM QADateMaster d "
                            "WHERE d.ActDate >= substr(y.YMID, 1, 4) || '/' || substr(y.YMID, 5, 2) "
                            "AND d.ActDate < substr(y.YMID, 1, 4) || '/' || substr(y.YMID, 5, 1) || "
                            "char(unicode(substr(y.YMID, 6, 1)) + 1) ORDER BY d.ActDate DESC LIMIT 1) "
                            "FROM QRYMTotal y ORDER BY y.YMID",
                            {}) +
                   RawQuery(db,
                            "SELECT ResultYM, AFID, Currency, Status, Total FROM TServiceMonthSum "
                            "WHERE Status IN ('confirmed', 'pending')",
                            {});
        });
    sqlite3_close(db);
    row.Kind = RatioRow::Goal::Milliseconds;
    row.Limit = 20;
    return row;
}

// Sets the goal and nothing else: a row that failed keeps its Problem and stays failed.
RatioRow WithGoal(RatioRow row, RatioRow::Goal kind, double limit) {
    row.Kind = kind;
    row.Limit = limit;
    return row;
}

// An empty store in a folder of its own beside the generated ones.
struct EmptyStore {
    // Initialised before the constructor body runs, so Folder() already names a real folder when
    // the store is made in it.
    QTemporaryDir Dir{StoreGenerator::CacheFolder() + QStringLiteral("/empty-XXXXXX")};
    EmptyStore() {
        if (const auto error = StoreDb::CreateNew(ProgramFolder::StorePath(Folder()), Password))
            throw Failure(*error);
    }
    QString Folder() const { return Dir.path() + u'/'; }
};

// force: the same file again on another date, as a run of daily imports reuses a few reports.
QStringList ToolImport(const QString& folder, const QString& date, const QString& report,
                       bool force = false) {
    QStringList arguments{QStringLiteral("--home"), folder, QStringLiteral("import"),
                          QStringLiteral("--date"), date,   report};
    // Position 3 is right after the word import, behind --home and the folder, which makes --force
    // an option of that command.
    if (force)
        arguments.insert(3, QStringLiteral("--force"));
    return arguments;
}

QStringList ToolUndo(const QString& folder) {
    return {QStringLiteral("--home"), folder, QStringLiteral("undo"), QStringLiteral("--yes")};
}

// The stress case of a report of 100,000 records, one program each: the peak memory of the tool's
// import beside the raw import's, into an empty store and into the 10-year one, and the time and
// peak memory of its undo.
std::vector<RatioRow> LargeReport(const QString& reports) {
    // One report serves all runs of both cases; each run takes it into a new store.
    const QString report = WriteReport(reports, 100000, 3);
    std::vector<RatioRow> rows;
    for (const bool empty : {true, false}) {
        const QString where = empty ? QStringLiteral("an empty store") : QStringLiteral("the 10-year store");
        const QString date = empty ? QStringLiteral("2015/01/05") : DateAfter(10, 40);
        std::vector<double> importMiB, rawMiB, undoMs, undoMiB;
        std::fprintf(stderr, "measuring: 100,000 records into %s\n", qPrintable(where));
        try {
            // Three runs without a warm-up, and all three count. The order within a run is import,
            // undo, raw import.
            for (int run = 0; run < 3; ++run) {
                // The undo takes back the import just made, so both must run in the same folder
                // and in this order.
                const auto measure = [&](const QString& folder) {
                    importMiB.push_back(
                        RunMeasured(Beside(QStringLiteral("perukion-cli")), ToolImport(folder, date, report))
                            .PeakMiB);
                    const MeasuredRun undo =
                        RunMeasured(Beside(QStringLiteral("perukion-cli")), ToolUndo(folder));
                    undoMs.push_back(undo.Ms);
                    undoMiB.push_back(undo.PeakMiB);
                };
                const auto raw = [&](const QString& folder) {
                    rawMiB.push_back(
                        RunMeasured(Beside(QStringLiteral("bench_raw_import")), {folder, date, report})
                            .PeakMiB);
                };
                if (empty) {
                    // The temporary store lives until the end of the statement, so it is there for
                    // the whole call and deleted right after it. Keeping just the path from
                    // Folder() would leave a path to a deleted folder.
                    measure(EmptyStore().Folder());
                    raw(EmptyStore().Folder());
                } else {
                    measure(WorkingCopy(GeneratedStore(10)).Folder());
                    raw(WorkingCopy(GeneratedStore(10)).Folder());
                }
            }
        } catch (const std::exception& failure) {
            // The figures gathered so far are dropped and one failed row stands for the case; the
            // loop still goes on to the other store.
            RatioRow failed;
            failed.Measure = QStringLiteral("100,000 records into %1").arg(where);
            failed.Problem = QString::fromLocal8Bit(failure.what());
            rows.push_back(failed);
            continue;
        }
        // The limit of 100 MiB holds for the program's own peak; the raw import's peak is there
        // for comparison.
        rows.push_back(
            WithGoal(Medians(QStringLiteral("peak memory, import of 100,000 records, %1").arg(where),
                             importMiB, rawMiB),
                     RatioRow::Goal::MiB, 100));
        // There is no raw undo to compare with, so the baseline stays 0 and the ratio shows as a
        // dash.
        rows.push_back(WithGoal(Medians(QStringLiteral("undo of that import, %1").arg(where), undoMs, {}),
                                RatioRow::Goal::Milliseconds, 3000));
        rows.push_back(WithGoal(Medians(QStringLiteral("peak memory, that undo, %1").arg(where), undoMiB, {}),
                                RatioRow::Goal::MiB, 100));
    }
    return rows;
}

// A big site's year of daily reports imported in a row into its 10-year store, then its next day's
// import beside the first day's into a copy of the store as it was, in turn, so that the machine's
// drift touches both alike: no growth is a ratio of 1. And the undo of a daily import after that year.
std::vector<RatioRow> BigSiteYear(const QString& reports) {
    // Both copies start out equal; grown takes the year of imports, fresh stays at the first days.
    WorkingCopy grown(GeneratedStore(10, BigSite));
    WorkingCopy fresh(GeneratedStore(10, BigSite));
    std::vector<QString> report;
    // Seven reports are used in rotation. Day 7 brings the file of day 0 again, which is why the
    // import below passes force.
    for (int day = 0; day < 7; ++day)
        report.push_back(WriteReport(reports, BigSite, 20 + day));
    const auto import = [&](const WorkingCopy& working, int day) {
        return RunMeasured(Beside(QStringLiteral("perukion-cli")),
                           ToolImport(working.Folder(), DateAfter(10, day),
                                      report.at(static_cast<size_t>(day % 7)), true))
            .Ms;
    };
    std::fprintf(stderr, "measuring: 365 daily imports of %d records in a row\n", BigSite);
    std::vector<double> undo;
    try {
        // Fills days 0 to 364 untimed. If one import fails, the rows after it would describe a
        // shorter year, so a single failed row is returned instead.
        for (int day = 0; day < 365; ++day)
            import(grown, day);
    } catch (const std::exception& failure) {
        RatioRow year;
        year.Measure = QStringLiteral("365 daily imports in a row, %L1 programs").arg(BigSite);
        year.Problem = QString::fromLocal8Bit(failure.what());
        return {year};
    }
    // Run 0 to 7 falls on days 365 to 372 in the grown store and on days 0 to 7 in the fresh one,
    // so each import adds a new day. A limit of 1.1 allows the later imports to be a tenth slower.
    const RatioRow year = WithGoal(Interleaved(
                                       QStringLiteral("import after 365 imports (vs the first)"), 7,
                                       [&](int run) { return import(grown, 365 + run); },
                                       [&](int run) { return import(fresh, run); }),
                                   RatioRow::Goal::Ratio, 1.1);
    RatioRow undoRow;
    try {
        // Each run imports a day and takes it back at once; the import's own time is not kept.
        // Days 400 to 406 lie clear of those used above.
        for (int run = 0; run < 7; ++run) {
            import(grown, 400 + run);
            undo.push_back(RunMeasured(Beside(QStringLiteral("perukion-cli")), ToolUndo(grown.Folder())).Ms);
        }
        undoRow = Medians(QStringLiteral("undo of a daily import, %L1 programs").arg(BigSite), undo, {});
    } catch (const std::exception& failure) {
        undoRow.Measure = QStringLiteral("undo of a daily import, %L1 programs").arg(BigSite);
        undoRow.Problem = QString::fromLocal8Bit(failure.what());
    }
    return {year, WithGoal(undoRow, RatioRow::Goal::Milliseconds, 200)};
}

// The eleventh exit of the program on the 10-year store beside VACUUM INTO; prepare runs untimed
// before each exit.
RatioRow EleventhExit(const QString& measure,
                      const std::function<void(const QString& folder)>& prepare = {}) {
    // All runs share this copy, and the counter is written anew before each exit. That makes each
    // one the eleventh, whatever the exit before left in the file.
    WorkingCopy working(GeneratedStore(10));
    const QString counter = ProgramFolder::CounterPath(working.Folder());
    const QString copy = working.Folder() + QStringLiteral("raw-copy.mdb");
    RatioRow row = Interleaved(
        measure, 3,
        [&](int) {
            if (prepare)
                prepare(working.Folder());
            QFile file(counter);
            if (!file.open(QIODevice::WriteOnly) || file.write("\"11\"\r\n") < 0)
                throw Failure(QStringLiteral("cannot write %1").arg(counter));
            // Writes out Qt's buffer, so that the exit reads the full counter.
            file.close();
            // Times the call of Shutdown::Run in this process; a message from it fails the row.
            return Time([&] {
                if (Shutdown::Run(working.Folder(), Password).Message)
                    throw Failure(QStringLiteral("the counter was not written"));
            });
        },
        [&](int) {
            // VACUUM INTO refuses a target file that already has content, so a leftover copy must
            // go first. Removing it and opening the store are both outside the timed part.
            QFile::remove(copy);
            auto store = OpenStore(working.Folder());
            const double ms = Time([&] { store->Run(QStringLiteral("VACUUM INTO ?"), {copy}); });
            QFile::remove(copy);
            return ms;
        });
    row.Kind = RatioRow::Goal::Milliseconds;
    row.Limit = 1000;
    return row;
}

// On a store with free pages, as a user's store has them after a large report was imported and
// taken back.
RatioRow EleventhExitWithFreePages(const QString& reports) {
    const QString report = WriteReport(reports, 20000, 5);
    // The large import adds rows and the undo deletes them again, which is how pages end up on the
    // free list. This is done before each exit, untimed, so that one exit cannot use up the state
    // that the next one is to be measured on.
    return EleventhExit(QStringLiteral("eleventh exit, 10 years, free pages (VACUUM INTO)"),
                        [&](const QString& folder) {
                            RunMeasured(Beside(QStringLiteral("perukion-cli")),
                                        ToolImport(folder, DateAfter(10, 60), report));
                            RunMeasured(Beside(QStringLiteral("perukion-cli")), ToolUndo(folder));
                            QSqlQuery pages = OpenStore(folder)->Run(QStringLiteral("PRAGMA freelist_count"));
                            if (!pages.next() || pages.value(0).toLongLong() == 0)
                                throw Failure(QStringLiteral("the import and its undo left no free pages"));
                        });
}

// The tool's start as a whole process beside sqlite3's, interleaved, medians of 21: against
// "select 1" (sqlite3's own start) within 2.5 x, against the view's own query within 2.0 x.
std::vector<RatioRow> ToolStart() {
    const QString sqlite3Cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    WorkingCopy working(GeneratedStore(10));
    // A missing sqlite3 gives a failed row and not an empty list, so the gap shows in the table
    // and in the exit code.
    if (sqlite3Cli.isEmpty()) {
        RatioRow row;
        row.Measure = QStringLiteral("perukion-cli view periods vs sqlite3");
        row.Problem = QStringLiteral("sqlite3 is not installed (scripts/install-deps.sh)");
        return {row};
    }
    std::vector<RatioRow> rows;
    // No goal: how far the tool's floor, Qt's own start, already stands above sqlite3's.
    rows.push_back(Interleaved(
        QStringLiteral("an empty Qt program vs sqlite3 'select 1'"), 21,
        [&](int) { return TimeProcess(Beside(QStringLiteral("bench_empty_qt")), {}); },
        [&](int) {
            return TimeProcess(sqlite3Cli,
                               {ProgramFolder::StorePath(working.Folder()), QStringLiteral("select 1")});
        }));
    // The same command of the tool is measured twice, against a query that reads no table and
    // against the one for the same list. Each has its own limit, since the second baseline does
    // more work.
    for (const auto& [name, sql, limit] :
         {std::tuple{QStringLiteral("view periods vs sqlite3 'select 1'"), QStringLiteral("select 1"), 2.5},
          std::tuple{QStringLiteral("view periods vs sqlite3, its query"),
                     QStringLiteral("SELECT YMID, YMName FROM TYMMaster ORDER BY YMID DESC"), 2.0}}) {
        rows.push_back(WithGoal(
            Interleaved(
                QStringLiteral("perukion-cli %1").arg(name), 21,
                [&](int) {
                    return TimeProcess(Beside(QStringLiteral("perukion-cli")),
                                       {QStringLiteral("--home"), working.Folder(), QStringLiteral("view"),
                                        QStringLiteral("periods")});
                },
                [&](int) {
                    return TimeProcess(sqlite3Cli, {ProgramFolder::StorePath(working.Folder()), sql});
                }),
            RatioRow::Goal::Ratio, limit));
    }
    return rows;
}

// Row 0 holds the headings and 5,000 rows follow, 50 for each of 100 pages. MinimalPdf breaks its
// pages at the same 50.
ReportGrid HundredPages() {
    ReportGrid grid;
    grid.Reset(1, 10, 0);
    for (int column = 0; column < 10; ++column)
        grid.SetText(0, column, QStringLiteral("見出し%1").arg(column));
    for (int index = 0; index < 100 * 50; ++index) {
        const int row = grid.AppendRow();
        grid.SetText(row, 0, QStringLiteral("英会話スクール 無料体験レッスン申込 %1").arg(row));
        for (int column = 1; column < 10; ++column)
            grid.SetText(row, column, QString::number((row * 37 + column * 1009) % 250000));
    }
    return grid;
}

// The same cell texts drawn by the least a Qt program needs to write a PDF of 100 pages.
void MinimalPdf(const QString& path, const ReportGrid& grid) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 600 dots per inch an A4 page is about 4960 by 7016 dots. The last line ends at 200 + 50 *
    // 90 = 4700 and the last column at 100 + 9 * 450 + 440 = 4590, so all cells fit.
    writer.setResolution(600);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("IPAPMincho"), 9));
    const int lineHeight = 90;
    // Starts at 1, which leaves out the heading row.
    for (int row = 1; row < grid.RowCount(); ++row) {
        const int line = (row - 1) % 50;
        // The writer opens with a first page, so row 1 must not ask for another. Rows 51, 101 and
        // so on up to 4951 do, which makes 99 breaks and 100 pages.
        if (row > 1 && line == 0)
            writer.newPage();
        for (int column = 0; column < 10; ++column)
            painter.drawText(QRect(100 + column * 450, 200 + line * lineHeight, 440, lineHeight), 0,
                             grid.Text(row, column));
    }
}

RatioRow HundredPagesToPdf() {
    const ReportGrid grid = HundredPages();
    QTemporaryDir folder;
    const ReportPrintJob job(grid, {QStringLiteral("2005年01月"), QStringLiteral("2005/01/17")},
                             {0, 0, QStringLiteral("ＭＳ Ｐ明朝")},
                             PrintColumns{PrintColumns::FirstColumn::Stretched, true});
    // The grid and the job are built once and the printer is opened before the clock starts, so
    // the row compares the drawing and writing of the file. It is returned without a goal and
    // serves as information.
    return Interleaved(
        QStringLiteral("100 pages to PDF (baseline: plain QPdfWriter)"), 5,
        [&](int) {
            auto printer = PrinterChoice().OpenPrinter(PrinterChoice::PdfTargetName());
            printer->setOutputFileName(folder.filePath(QStringLiteral("program.pdf")));
            return Time([&] {
                if (job.PrintAll(*printer) != ReportPrintJob::Outcome::Printed)
                    throw Failure(QStringLiteral("the report did not print"));
            });
        },
        [&](int) {
            return Time([&] { MinimalPdf(folder.filePath(QStringLiteral("baseline.pdf")), grid); });
        });
}

} // namespace

// bench_ratios [WORD]: only the groups whose name holds WORD (daily, first, views, exit, large, big
// (both of the big site's: reports and site), start, backup, pdf).
int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when it is constructed. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Done before any group runs, as the PDF rows ask for fonts by name.
    FontSubstitutions::Install();
    // Empty when no word is given, and then all groups run.
    const QString only = QCoreApplication::arguments().value(1);
    std::vector<RatioRow> rows;
    try {
        // Runs whatever the chosen word is, so the first start may take long: describing a store
        // also makes it when it is not cached yet.
        for (const int years : {1, 10})
            std::printf("%s\n", qPrintable(StoreGenerator::Describe(GeneratedStore(years), Password)));
        // Holds the report files for all groups and is deleted at the end of the try block, so no
        // group may keep a path beyond its own run.
        QTemporaryDir reports(StoreGenerator::CacheFolder() + QStringLiteral("/reports-XXXXXX"));
        const QString daily = WriteReport(reports.path(), 1000);
        // Holds functions, not results: a group that is not chosen costs nothing.
        const std::vector<std::pair<QString, std::function<std::vector<RatioRow>()>>> groups{
            {QStringLiteral("daily import"),
             [&] {
                 return std::vector<RatioRow>{
                     WithGoal(DailyImportAsProcess(1, reports.path()), RatioRow::Goal::Ratio, 1.3),
                     WithGoal(DailyImportAsProcess(10, reports.path()), RatioRow::Goal::Ratio, 1.3),
                     DailyImportInProcess(daily)};
             }},
            {QStringLiteral("first import"),
             [&] {
                 std::vector<RatioRow> first;
                 // 10,000 programs only when asked for: their files take minutes to delete on a
                 // file system mounted with online discard.
                 std::vector<int> counts{1000};
                 // Takes the exact word first; a longer part of the group's name, such as first
                 // import, selects the group with the smaller count alone.
                 if (only == QStringLiteral("first"))
                     counts.push_back(10000);
                 for (const int count : counts)
                     first.push_back(WithGoal(FirstImport(WriteReport(reports.path(), count), count),
                                              RatioRow::Goal::Ratio, 1.5));
                 return first;
             }},
            {QStringLiteral("views"), [] { return Views(); }},
            {QStringLiteral("eleventh exit"),
             [&] {
                 return std::vector<RatioRow>{
                     EleventhExit(QStringLiteral("the eleventh exit, 10 years (baseline: VACUUM INTO)")),
                     EleventhExitWithFreePages(reports.path())};
             }},
            {QStringLiteral("large report"), [&] { return LargeReport(reports.path()); }},
            {QStringLiteral("big reports"),
             [] {
                 std::vector<RatioRow> big = Views(BigSite);
                 big.push_back(AllServices(BigSite));
                 return big;
             }},
            {QStringLiteral("big site"),
             [&] {
                 std::vector<RatioRow> big;
                 big.push_back(
                     WithGoal(DailyImportAsProcess(10, reports.path(), BigSite), RatioRow::Goal::Ratio, 1.3));
                 for (const RatioRow& row : BigSiteYear(reports.path()))
                     big.push_back(row);
                 return big;
             }},
            {QStringLiteral("tool start"), [] { return ToolStart(); }},
            {QStringLiteral("backup"),
             [] {
                 return std::vector<RatioRow>{
                     DailyBackupRow(GeneratedStore(10),
                                    QStringLiteral("daily backup, 10 years (baseline: backup API + fsync)"))};
             }},
            {QStringLiteral("pdf"), [] { return std::vector<RatioRow>{HundredPagesToPdf()}; }},
        };
        for (const auto& [name, run] : groups) {
            // Matches any part of the name, with case: import picks both daily import and first
            // import. A word found in no name leaves a table with its heading alone.
            if (!only.isEmpty() && !name.contains(only))
                continue;
            for (const RatioRow& row : run())
                rows.push_back(row);
        }
    } catch (const std::exception& failure) {
        // Reached when preparing fails outside a measured run, for example when a store cannot be
        // copied. The rows finished so far are still printed, and 2 tells this from a missed goal.
        std::fprintf(stderr, "%s\n", failure.what());
        PrintTable(rows);
        return 2;
    }
    PrintTable(rows);
    // Rows without a goal take part too, but fail just when they could not be measured or their
    // sums differ.
    for (const RatioRow& row : rows) {
        if (!row.Met())
            return 1;
    }
    return 0;
}
