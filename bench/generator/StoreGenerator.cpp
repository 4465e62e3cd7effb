/*
 * Generates stores of made-up affiliate figures for the benchmarks and keeps them on the disk for
 * later runs. EnsureStore hands back a finished store if there is one; otherwise it fills a new
 * one in a partial folder, within one transaction, and renames it into place. Masters are written
 * first, then the daily figures and rewards, then the report states, which SQL derives from the
 * rows already there. The folder path carries a digest of the schema and the shape's numbers, so a
 * change in either leads to a new store.
 */
#include "generator/StoreGenerator.h"

#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"
#include "teststore/StoreRows.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

namespace StoreGenerator {

namespace {

// Programs are dealt out over the categories in turn. FillMasters and CategoryName must use the
// same number, or names and CateID would part.
constexpr int Categories = 24;

// 1,000 programs over 10 years from 2001 with 20 percent active give store-1000p-10y-20a-2001-g2.
// The g number has to be raised by hand when the generated rows change, because nothing else in
// the path shows it.
QString FolderName(const GeneratedStoreShape& shape) {
    // The generator's own version comes last, so a store of an earlier generator is not reused.
    return QStringLiteral("store-%1p-%2y-%3a-%4-g2")
        .arg(shape.Programs)
        .arg(shape.Years)
        .arg(shape.ActivePercent)
        .arg(shape.FirstYear);
}

// Relies on programs coming in rising order: the even one of a pair adds the advertiser before the
// odd one refers to it. Program 5 has a00000002, which program 4 added.
void FillMasters(StoreRows::Writer& rows, const GeneratedStoreShape& shape) {
    for (int c = 0; c < Categories; ++c)
        rows.Add(StoreRows::Category{c + 1, CategoryName(c)});
    for (int p = 0; p < shape.Programs; ++p) {
        // Two programs a advertiser: the first of the two adds it.
        if (p % 2 == 0)
            rows.Add(StoreRows::Advertiser{AdvertiserId(p), QStringLiteral("広告主%1").arg(p / 2)});
        // CateID counts from 1 like the category rows above: program 30 gets 30 % 24 + 1 = 7.
        rows.Add(StoreRows::Program{.ProID = ProgramId(p),
                                    .ProName = QStringLiteral("プログラム%1 お得なキャンペーン").arg(p),
                                    .CateID = p % Categories + 1,
                                    .ADID = AdvertiserId(p),
                                    .StartDate = QStringLiteral("%1/01/01").arg(shape.FirstYear),
                                    .EndDate = QVariant(),
                                    .ContractDate = QStringLiteral("%1/01/02").arg(shape.FirstYear),
                                    .State = 1});
    }
}

// A program earns on some of its active days; Uriage is the month's reward so far, as the report's
// column gives it, and a month the program earned in leaves one reward row: the month's total,
// as the import of the month's last report would write it.
void FillFigures(StoreRows::Writer& rows, const GeneratedStoreShape& shape) {
    // The fixed seed repeats the same draws on each run with the same standard library. A draw
    // added, dropped or moved shifts all figures after it.
    std::mt19937 random(20051117);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> yen(0, 2000);
    std::uniform_int_distribution<int> count(0, 30);
    // Both IDs count up from 1 without a gap, which the TIdMaster rows written in EnsureStore
    // depend on.
    qint64 actId = 0;
    qint64 rewardId = 0;
    const QDate first(shape.FirstYear, 1, 1);
    // The first day after the range, itself left out.
    const QDate end = first.addYears(shape.Years);
    for (QDate month = first; month < end; month = month.addMonths(1)) {
        const QString ymId = month.toString(QStringLiteral("yyyyMM"));
        const bool oldest = month == first;
        rows.Add(StoreRows::Period{
            ymId, month.toString(oldest ? QStringLiteral("yyyy年MM月以前") : QStringLiteral("yyyy年MM月"))});
        // Starts at zero each month, which is what makes Uriage a sum since the first of the
        // month.
        std::vector<int> earned(static_cast<size_t>(shape.Programs), 0);
        for (QDate day = month; day < month.addMonths(1); day = day.addDays(1)) {
            const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
            for (int p = 0; p < shape.Programs; ++p) {
                // Draws run from 0 to 99, so 20 percent keeps 0 to 19. An inactive day leaves no
                // row at all.
                if (percent(random) >= shape.ActivePercent)
                    continue;
                // A sale is rare: one active day in twenty, so about half the programs earn in a month.
                const int sales = percent(random) < 5 ? 1 + count(random) / 10 : 0;
                // One reward is drawn for all sales of the day. A count draw of 27 makes 1 + 27 /
                // 10 = 3 sales, and 1500 yen then add 4500. Without sales the draw is still taken
                // and adds 0.
                earned[static_cast<size_t>(p)] += sales * yen(random);
                // The fields are evaluated in order, so the random figures are those of every earlier
                // generator of this version.
                rows.Add(StoreRows::Day{.ActID = ++actId,
                                        .ProID = ProgramId(p),
                                        .ActDate = date,
                                        .Uriage = earned[static_cast<size_t>(p)],
                                        .YesUri = sales * yen(random),
                                        .MikakuteiUri = yen(random) * 5,
                                        .YesUriCnt = sales,
                                        .YesReadCnt = count(random) / 10,
                                        .YesClickCnt = count(random) * 10,
                                        .YesInpCnt = count(random) * 400});
            }
        }
        // Runs after the month's last day, when the sums are complete.
        for (int p = 0; p < shape.Programs; ++p) {
            if (earned[static_cast<size_t>(p)] > 0)
                rows.Add(StoreRows::Reward{.RewardID = ++rewardId,
                                           .YMID = ymId,
                                           .ProID = ProgramId(p),
                                           .Amount = earned[static_cast<size_t>(p)]});
        }
    }
}

// What the reports said about each program as daily imports would have left it: every date a
// counted report, each program listed in every report (with or without figures), and some whose end
// comes soon, whose end passed years ago, whose partnership ended or who dropped out of the reports.
void FillReportStates(StoreDb& store, const GeneratedStoreShape& shape) {
    // Takes its dates from the day sums, so the figures must have been filled in before.
    store.Run(QStringLiteral("INSERT INTO TReportDateMaster SELECT ActDate FROM TActionDaySum"));
    // The last day of the range: 2001 and 10 years give 2010/12/31.
    const QString last =
        QDate(shape.FirstYear + shape.Years, 1, 1).addDays(-1).toString(QStringLiteral("yyyy/MM/dd"));
    // Gives every program a plain row first, since the statements below only update. The groups
    // picked in the loop end in the digits 0, 3, 1 and 2, so no program is changed twice.
    store.Run(
        QStringLiteral("INSERT INTO TProgramReportMaster (ProID, EndDate, EndChanged, State, "
                       "StateBefore, StateChanged, Listed) "
                       "SELECT ProID, '', StartDate, '契約中', NULL, StartDate, 1 FROM TProgramMaster"));
    QSqlQuery ending = store.Prepare(
        QStringLiteral("UPDATE TProgramReportMaster SET EndDate = ?, EndChanged = ? WHERE ProID = ?"));
    QSqlQuery state =
        store.Prepare(QStringLiteral("UPDATE TProgramReportMaster SET State = '提携解除', StateBefore = "
                                     "'契約中', StateChanged = ? WHERE ProID = ?"));
    QSqlQuery missing = store.Prepare(
        QStringLiteral("UPDATE TProgramReportMaster SET Listed = 0, LastListed = ? WHERE ProID = ?"));
    const QDate lastDay = QDate::fromString(last, QStringLiteral("yyyy/MM/dd"));
    for (int p = 0; p < shape.Programs; ++p) {
        const QString proId = ProgramId(p);
        // Program 50 ends 50 % 20 = 10 days after the last day; program 100 ends on that day
        // itself.
        if (p % 50 == 0)
            StoreDb::Execute(ending,
                             {lastDay.addDays(p % 20).toString(QStringLiteral("yyyy/MM/dd")), last, proId});
        else if (p % 10 == 3)
            StoreDb::Execute(ending, {QStringLiteral("%1/03/31").arg(shape.FirstYear + 2),
                                      QStringLiteral("%1/03/01").arg(shape.FirstYear + 2), proId});
        if (p % 70 == 1)
            StoreDb::Execute(state, {last, proId});
        // The last listing lies at least five days back: program 42 was last listed 5 + 42 % 30 =
        // 17 days before the last day.
        if (p % 40 == 2)
            StoreDb::Execute(missing,
                             {lastDay.addDays(-5 - p % 30).toString(QStringLiteral("yyyy/MM/dd")), proId});
    }
}

// Any edit to a schema statement changes the digest and with it the folder, so a store built with
// other statements is not picked up. Twelve hex digits keep the name short.
QString SchemaFolderName() {
    const QByteArray schema = StoreSchema::Statements().join(u'\n').toUtf8();
    return QStringLiteral("schema-") +
           QString::fromLatin1(QCryptographicHash::hash(schema, QCryptographicHash::Sha256).toHex().left(12));
}

// SQL cannot bind a table name, so it is joined into the text. Pass fixed names only.
qint64 Count(StoreDb& store, const QString& table) {
    QSqlQuery query = store.Run(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

// Padded to ten digits, so that text order is also number order: 42 gives s0000000042.
QString ProgramId(int index) {
    return QStringLiteral("s%1").arg(index, 10, 10, QLatin1Char('0'));
}

// Halving the index gives two neighbours the same ID: 6 and 7 both get a00000003.
QString AdvertiserId(int programIndex) {
    return QStringLiteral("a%1").arg(programIndex / 2, 8, 10, QLatin1Char('0'));
}

// Takes a program's index or a category's own: 1 and 25 both give カテゴリ2, the name stored under
// CateID 2.
QString CategoryName(int programIndex) {
    return QStringLiteral("カテゴリ%1").arg(programIndex % Categories + 1);
}

// PERUKION_BENCH_STORES chooses the base folder. Unset or empty, it falls back to bench-data
// beside the program's folder, which needs a QCoreApplication to exist.
QString CacheFolder() {
    const QString chosen = qEnvironmentVariable("PERUKION_BENCH_STORES");
    const QString base =
        chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data") : chosen;
    return QDir(base).absoluteFilePath(SchemaFolderName());
}

// Reports a store it cannot open in the returned text instead of throwing.
QString Describe(const QString& programFolder, const QString& databasePassword) {
    StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(programFolder), databasePassword);
    if (!opened.Store)
        return QStringLiteral("%1: cannot be opened").arg(programFolder);
    StoreDb& store = *opened.Store;
    QSqlQuery dates = store.Run(QStringLiteral("SELECT COUNT(DISTINCT ActDate) FROM TActionMaster"));
    const qint64 dateCount = dates.next() ? dates.value(0).toLongLong() : 0;
    // The query object lives until the function returns, so its statement is ended here, before
    // the counts run.
    dates.finish();
    return QStringLiteral("%1: %2 programs, %3 dates, %4 daily rows, %5 rewards, %6 MB")
        .arg(QDir(programFolder).dirName())
        .arg(Count(store, QStringLiteral("TProgramMaster")))
        .arg(dateCount)
        .arg(Count(store, QStringLiteral("TActionMaster")))
        .arg(Count(store, QStringLiteral("TRewardMaster")))
        .arg(QFileInfo(ProgramFolder::StorePath(programFolder)).size() / 1000000.0, 0, 'f', 1);
}

// Returns the folder with a closing slash. Failures to create, fill or move the store are thrown
// as std::runtime_error.
QString EnsureStore(const GeneratedStoreShape& shape, const QString& databasePassword) {
    const QString folder = QDir(CacheFolder()).filePath(FolderName(shape)) + u'/';
    const QString storePath = ProgramFolder::StorePath(folder);
    // The file's existence is proof enough, because a folder gets this name only after its store
    // was filled and closed.
    if (QFileInfo::exists(storePath))
        return folder;
    // Lies beside the final folder, so the move is a plain rename. What an interrupted run left
    // there is deleted first.
    const QString partial = folder.chopped(1) + QStringLiteral(".partial/");
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial))
        throw std::runtime_error("cannot create the benchmark folder");
    if (const auto error = StoreDb::CreateNew(ProgramFolder::StorePath(partial), databasePassword))
        throw std::runtime_error(error->toStdString());
    // The block also bounds the store's life: it is closed before the folder is renamed.
    try {
        StoreDb::OpenResult opened = StoreDb::Open(ProgramFolder::StorePath(partial), databasePassword);
        if (!opened.Store)
            throw std::runtime_error("cannot open the new benchmark store");
        // One transaction spares a disk sync for every row. An exception on the way leaves Commit
        // unreached.
        StoreTransaction transaction(*opened.Store);
        StoreRows::Writer rows(*opened.Store);
        FillMasters(rows, shape);
        FillFigures(rows, shape);
        FillReportStates(*opened.Store, shape);
        // As years of daily imports would have left it: each ID column noted as unbroken.
        opened.Store->Run(QStringLiteral(
            "INSERT INTO TIdMaster (TableName, DenseEnd) SELECT 'TActionMaster', COALESCE(MAX(ActID), 0) "
            "FROM TActionMaster UNION ALL SELECT 'TRewardMaster', COALESCE(MAX(RewardID), 0) FROM "
            "TRewardMaster "
            "UNION ALL SELECT 'TCategoryMaster', COALESCE(MAX(CateID), 0) FROM TCategoryMaster"));
        transaction.Commit();
        // SQLite cannot checkpoint inside a transaction, so this follows the commit. It moves the
        // log's pages into the store file and empties the log.
        opened.Store->Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const StoreError& failure) {
        // Only StoreError is translated here; a std::runtime_error thrown above passes through as
        // it is.
        throw std::runtime_error(failure.Message().toStdString());
    }
    // The finished store appears under its final name only when it is complete.
    if (!QDir().rename(partial.chopped(1), folder.chopped(1)))
        throw std::runtime_error("cannot move the benchmark store into place");
    std::fprintf(stderr, "generated %s\n", qPrintable(Describe(folder, databasePassword)));
    return folder;
}

} // namespace StoreGenerator
