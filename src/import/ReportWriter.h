#pragma once

#include "import/A8ReportFormat.h"
#include "import/MonthRule.h"
#include "store/DescriptionFileBatch.h"
#include "store/SqliteStatement.h"
#include "store/modDecrear.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class StoreDb;

// The store writes of one import, inside the caller's transaction: each statement is
// prepared once on the SQLite connection itself and each new ID comes from an allocator, so a
// record costs a few indexed lookups and inserts however large the store has grown.
class ReportWriter {
public:
    // Columns 11 to 19 read as whole numbers.
    struct Figures {
        std::array<std::int32_t,
                   A8ReportFormat::LastWholeNumberColumn - A8ReportFormat::FirstFigureColumn + 1>
            Values{};
        std::int32_t At(A8ReportFormat::Column column) const {
            return Values.at(column - A8ReportFormat::FirstFigureColumn);
        }
    };

    ReportWriter(StoreDb& store, QString programFolder, QString reportDate, MonthRule::Periods periods);

    void AddPeriods();
    // Whether the earliest-months period of this import is the oldest in the store. The
    // records add no periods, so it is read once for all of them.
    void ReadEarliestPeriod();
    // First, for each cleaned record in turn: notes whether it brings a new program and writes
    // that program's description file. Returns a problem text when the file cannot be written,
    // nullopt when written or not needed. Throws StoreError.
    std::optional<QString> AddDescription(const QStringList& values);
    // Once the records' files are written: begins putting them on the disk while the rows go in.
    void StartMakingFilesDurable();
    // Then writes the rows of each record whose description was added. Throws StoreError.
    void AddRecord(const QStringList& values, const Figures& figures);
    // Before the commit: waits until the new programs' description files are on the disk. Throws
    // StoreError.
    void MakeFilesDurable();
    // Before the commit: lets the next import take its first IDs without counting the tables.
    void RememberIds();

private:
    void AddAdvertiser(const QString& adId, const QString& adName);
    std::int32_t AddCategory(const QString& name);
    void AddProgram(const QStringList& values, std::int32_t cateId);
    void AddAction(const QString& proId, const Figures& figures);
    void SaveRewards(const QString& proId, const Figures& figures);
    void SaveReward(const QString& proId, const QString& ymid, std::int32_t reward, bool overwrite);

    StoreDb& Store;
    QString AppFolder;
    QString ReportDate;
    MonthRule::Periods Periods;
    bool MonthBeforeIsEarliest = false;
    DescriptionFileBatch Files;

    NewIdAllocator CateIds;
    NewIdAllocator ActIds;
    NewIdAllocator RewardIds;

    // A report names each advertiser and category many times; within the one transaction what
    // was found or added stays so.
    QSet<QString> KnownAdvertisers;
    QHash<QString, std::int32_t> KnownCategories;
    // The programs not yet in the store whose files are written, until their row is added.
    QSet<QString> NewPrograms;

    sqlite3* Db;
    SqliteStatement FindAdvertiser;
    SqliteStatement InsertAdvertiser;
    SqliteStatement FindCategory;
    SqliteStatement InsertCategory;
    SqliteStatement FindProgram;
    SqliteStatement InsertProgram;
    SqliteStatement FindAction;
    SqliteStatement InsertAction;
    SqliteStatement FindReward;
    SqliteStatement UpdateReward;
    SqliteStatement InsertReward;
};
