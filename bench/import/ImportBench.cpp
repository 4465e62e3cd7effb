#include "generator/StoreGenerator.h"
#include "import/A8ReportFormat.h"
#include "import/CsvReader.h"
#include "import/ImportUndo.h"
#include "import/ProgramReportWriter.h"
#include "import/RecordedImport.h"
#include "import/ReportCells.h"
#include "import/ReportImporter.h"
#include "platform/ProgramFolder.h"
#include "program/Settings.h"
#include "store/StoreDb.h"
#include "store/UndoRecorder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

#include "NaiveImport.h"

namespace {

using namespace A8ReportFormat;

const QString Password = Settings::Defaults().DatabasePassword;

// A working copy of a generated store, so that the cached one stays as generated.
struct WorkingStore {
    // Declared before Store, so it is destroyed after it: the database is closed before its folder
    // is deleted.
    QTemporaryDir Dir;
    std::unique_ptr<StoreDb> Store;
    GeneratedStoreShape Shape;

    explicit WorkingStore(int years) {
        Shape.Years = years;
        const QString cached = StoreGenerator::EnsureStore(Shape, Password);
        // Just the database file is copied. That suffices because the generator empties the
        // write-ahead log into it before finishing.
        if (!QFile::copy(ProgramFolder::StorePath(cached), ProgramFolder::StorePath(Folder())))
            throw std::runtime_error("cannot copy the generated store");
        Store = std::move(StoreDb::Open(ProgramFolder::StorePath(Folder()), Password).Store);
        if (!Store)
            throw std::runtime_error("cannot open the copied store");
    }
    // Ends with a slash, the form of program folder that EnsureStore returns too.
    QString Folder() const { return Dir.path() + u'/'; }
    // The days after the generated ones, one per import.
    QString ReportDate(int import) const {
        // With ten years from 2005, import 0 is dated 2015/01/01 and import 31 is 2015/02/01.
        return QDate(Shape.FirstYear + Shape.Years, 1, 1)
            .addDays(import)
            .toString(QStringLiteral("yyyy/MM/dd"));
    }
};

// A day's report for the store's programs: each one active, with this and last month's rewards.
QList<CsvReader::Row> DailyReport(int records) {
    // IDs and category names come from the generator, so up to Shape.Programs records (1000 by
    // default) match programs already in the store. A larger count would also bring in new
    // programs.
    QList<CsvReader::Row> rows;
    for (int p = 0; p < records; ++p) {
        QStringList cells{
            StoreGenerator::AdvertiserId(p),       QStringLiteral("広告主"),
            StoreGenerator::CategoryName(p),       StoreGenerator::ProgramId(p),
            QStringLiteral("プログラム%1").arg(p), QStringLiteral("https://example.com/%1").arg(p),
            QStringLiteral("2005/01/01"),          QString(),
            QStringLiteral("説明<br>二行目"),      QStringLiteral("2005/01/02")};
        // The figures vary by program and column and stay within 1 to 5000, so none is zero. For p
        // = 1000 and column 10, 7010 % 5000 + 1 gives 2011.
        for (int column = FirstFigureColumn; column <= LastWholeNumberColumn; ++column)
            cells.append(QStringLiteral("%1").arg((p * 7 + column) % 5000 + 1));
        cells.append(QStringLiteral("1.25"));
        cells.append(QStringLiteral("契約中"));
        rows.append({cells, p + 2});
    }
    return rows;
}

void ImportDailyReport(benchmark::State& state) {
    WorkingStore working(static_cast<int>(state.range(0)));
    const QList<CsvReader::Row> report = DailyReport(static_cast<int>(state.range(1)));
    ReportImporter importer(*working.Store, working.Folder());
    // Counts the passes of this run; ReportDate turns it into the next unused day.
    int import = 0;
    for (auto _ : state) {
        const ReportImporter::Result result = importer.Run(working.ReportDate(import++), report);
        if (result.Kind != ReportImporter::Outcome::Completed)
            state.SkipWithError(result.Message.toStdString().c_str());
    }
    state.counters["records"] = static_cast<double>(report.size());
}
// The same report against one and ten years of data shows how the cost grows with the store. Real
// time is used so that waiting for the disk counts.
BENCHMARK(ImportDailyReport)
    ->ArgNames({"years", "records"})
    ->Args({1, 1000})
    ->Args({10, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same import with its log row: the changes recorded with the session extension, their
// inverse kept in the same transaction. Compare with ImportDailyReport of the same run.
void ImportDailyReportRecorded(benchmark::State& state) {
    WorkingStore working(static_cast<int>(state.range(0)));
    const QList<CsvReader::Row> report = DailyReport(static_cast<int>(state.range(1)));
    RecordedImport importer(*working.Store, working.Folder(), Settings::Defaults().KeptUndoImports);
    int import = 0;
    for (auto _ : state) {
        // The file name and hash are fixed texts, the same in every pass; the date alone differs.
        const ReportImporter::Result result = importer.Run(
            working.ReportDate(import++), {QStringLiteral("report.csv"), QStringLiteral("hash")}, report);
        if (result.Kind != ReportImporter::Outcome::Completed)
            state.SkipWithError(result.Message.toStdString().c_str());
    }
    state.counters["records"] = static_cast<double>(report.size());
    // The size belongs to the last import of the run; it is not a sum over the passes.
    state.counters["undo_bytes"] = static_cast<double>(importer.LastUndoDataSize());
}
BENCHMARK(ImportDailyReportRecorded)
    ->ArgNames({"years", "records"})
    ->Args({1, 1000})
    ->Args({10, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the import writes of what the report says about each program, with the undo recorder
// that the recorded import runs: the import's extra cost for the endings, to compare with
// ImportDailyReportRecorded of the same run. Each day is rolled back.
void ReportStatesOfDailyReport(benchmark::State& state) {
    WorkingStore working(static_cast<int>(state.range(0)));
    const QList<CsvReader::Row> report = DailyReport(static_cast<int>(state.range(1)));
    std::vector<QStringList> cleaned;
    for (const CsvReader::Row& row : report)
        cleaned.push_back(ReportCells::CleanRecord(row.Cells));
    int import = 0;
    for (auto _ : state) {
        StoreTransaction transaction(*working.Store);
        UndoRecorder recorder(*working.Store, ImportLog::ImportedTables());
        ProgramReportWriter writer(*working.Store, working.ReportDate(import++));
        for (const QStringList& values : cleaned)
            writer.Note(values);
        writer.Finish();
        benchmark::DoNotOptimize(recorder.Record().size());
    }
}
BENCHMARK(ReportStatesOfDailyReport)
    ->ArgNames({"years", "records"})
    ->Args({10, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Undo of one recorded daily import, newest first; the import itself is not timed.
void UndoDailyReport(benchmark::State& state) {
    WorkingStore working(static_cast<int>(state.range(0)));
    const QList<CsvReader::Row> report = DailyReport(static_cast<int>(state.range(1)));
    RecordedImport importer(*working.Store, working.Folder(), Settings::Defaults().KeptUndoImports);
    ImportUndo undo(*working.Store, working.Folder());
    int import = 0;
    for (auto _ : state) {
        // Each pass needs an import to undo, made while the clock is stopped. Undoing it straight
        // away keeps the recorded imports from piling up.
        state.PauseTiming();
        const ReportImporter::Result result = importer.Run(
            working.ReportDate(import++), {QStringLiteral("report.csv"), QStringLiteral("hash")}, report);
        ImportUndo::Result refusal;
        // Looking up the entry is part of the untimed setup; the clock covers the undo run alone.
        const auto entry = undo.Next(refusal);
        state.ResumeTiming();
        // Checked after the clock resumes, so that the loop is left with the timer running.
        if (result.Kind != ReportImporter::Outcome::Completed || !entry) {
            state.SkipWithError("the import to undo did not complete");
            break;
        }
        const ImportUndo::Result undone = undo.Run(*entry);
        if (undone.Kind != ImportUndo::Outcome::Undone)
            state.SkipWithError(undone.Message.toStdString().c_str());
    }
    state.counters["undo_bytes"] = static_cast<double>(importer.LastUndoDataSize());
}
BENCHMARK(UndoDailyReport)
    ->ArgNames({"years", "records"})
    ->Args({1, 1000})
    ->Args({10, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same report written the plain way: an ID walk per new row and a
// commit per write. Only a few records, as each costs the walk of a whole ID column.
void ImportDailyReportNaively(benchmark::State& state) {
    WorkingStore working(static_cast<int>(state.range(0)));
    const QList<CsvReader::Row> report = DailyReport(static_cast<int>(state.range(1)));
    int import = 0;
    for (auto _ : state)
        NaiveImport::Run(*working.Store, working.ReportDate(import++), report);
    // The rate flag multiplies by the passes and divides by the time, and the invert flag turns
    // that into seconds per record. For 20 records, 2 passes and 4 seconds: 40 / 4 = 10 per
    // second, shown as 0.1 s.
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(report.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Compare by per_record, since these runs import 20 records and the others 1000. The pass count is
// fixed at two to keep the slow runs short.
BENCHMARK(ImportDailyReportNaively)
    ->ArgNames({"years", "records"})
    ->Args({1, 20})
    ->Args({10, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
