/*
 * Turns cleaned report records into rows of the store's tables, looking up each key first and
 * inserting only what is missing. For a program the store lacks, AddDescription writes the file
 * and notes the ID in NewPrograms; AddRecord later takes that note away and adds the program row
 * once. Advertisers and categories already met are remembered in memory, so repeated names cost no
 * query. Existing rows stay as they are, except for the rewards of the report month and the month
 * before it, which newer figures replace.
 */
#include "import/ReportWriter.h"

#include "store/DescriptionFiles.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDir>

using A8ReportFormat::Cell;
using A8ReportFormat::Column;

namespace {

// The store keeps the first 99 characters of a program name; a renaming may use 100.
constexpr int ImportedNameLength = 99;

} // namespace

// Members are set up in the order in which the class declares them, not the order written here.
// Files is built from the AppFolder member because the parameter has been moved from by then, and
// Db must stay declared before the statements that are prepared on it.
ReportWriter::ReportWriter(StoreDb& store, QString programFolder, QString reportDate,
                           MonthRule::Periods periods)
    : Store(store), AppFolder(std::move(programFolder)), ReportDate(std::move(reportDate)),
      Periods(std::move(periods)), Files(AppFolder),
      CateIds(store, QStringLiteral("TCategoryMaster"), QStringLiteral("CateID")),
      ActIds(store, QStringLiteral("TActionMaster"), QStringLiteral("ActID")),
      RewardIds(store, QStringLiteral("TRewardMaster"), QStringLiteral("RewardID")), Db(SqliteHandle(store)),
      FindAdvertiser(Db, "SELECT 1 FROM TADMaster WHERE ADID = ?"),
      InsertAdvertiser(Db, "INSERT INTO TADMaster (ADID, ADName) VALUES (?, ?)"),
      FindCategory(Db, "SELECT CateID FROM TCategoryMaster WHERE CateName = ?"),
      InsertCategory(Db, "INSERT INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"),
      FindProgram(Db, "SELECT 1 FROM TProgramMaster WHERE ProID = ?"),
      InsertProgram(Db, "INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, EndDate, "
                        "ContractDate, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
      FindAction(Db, "SELECT 1 FROM TActionMaster WHERE ProID = ? AND ActDate = ?"),
      InsertAction(Db,
                   "INSERT INTO TActionMaster (ActID, ProID, ActDate, Uriage, YesUri, MikakuteiUri, "
                   "YesUriCnt, YesReadCnt, YesClickCnt, YesInpCnt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      FindReward(Db, "SELECT RewardID FROM TRewardMaster WHERE ProID = ? AND YMID = ?"),
      UpdateReward(Db, "UPDATE TRewardMaster SET Reward = ? WHERE RewardID = ?"),
      InsertReward(Db, "INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES (?, ?, ?, ?)") {}

void ReportWriter::AddPeriods() {
    SqliteStatement find(Db, "SELECT 1 FROM TYMMaster WHERE YMID = ?");
    SqliteStatement insert(Db, "INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)");
    for (const auto& [ymid, earlier] :
         {std::pair{Periods.ReportMonth, false}, std::pair{Periods.PreviousMonth, false},
          std::pair{Periods.MonthBefore, true}}) {
        // A second report of the same month finds its periods here and adds none.
        if (!find.Bind(1, ymid).Exists())
            insert.Bind(1, ymid).Bind(2, MonthRule::PeriodName(ymid, earlier)).Execute();
    }
}

void ReportWriter::ReadEarliestPeriod() {
    QSqlQuery oldest = Store.Run(QStringLiteral("SELECT YMID FROM TYMMaster ORDER BY YMID LIMIT 1"));
    // Must run after AddPeriods, which may itself have added MonthBefore. If the store already
    // holds an older period, this is false and SaveRewards leaves that month's reward out.
    MonthBeforeIsEarliest = oldest.next() && oldest.value(0).toString() == Periods.MonthBefore;
}

std::optional<QString> ReportWriter::AddDescription(const QStringList& values) {
    const QString proId = Cell(values, Column::ProgramId);
    // A program named again later in the report has its file already.
    if (NewPrograms.contains(proId) || FindProgram.Bind(1, proId).Exists())
        return std::nullopt;
    const QString adId = Cell(values, Column::AdId);
    if (const std::optional<QString> error =
            Files.Write(adId, proId, Cell(values, Column::Url), Cell(values, Column::Description))) {
        const QString path = DescriptionFiles::FilePath(AppFolder, adId, proId).value_or(QString());
        return QStringLiteral("説明文のファイル %1 を書き込めません。\r\n%2")
            .arg(QDir::toNativeSeparators(path), *error);
    }
    // Noted only once the file is written, so a program whose file failed never gets a row from
    // AddRecord.
    NewPrograms.insert(proId);
    return std::nullopt;
}

void ReportWriter::StartMakingFilesDurable() {
    Files.StartMakingDurable();
}

void ReportWriter::AddRecord(const QStringList& values, const Figures& figures) {
    const QString adId = Cell(values, Column::AdId);
    const QString proId = Cell(values, Column::ProgramId);
    // Only the first record of a new program adds it.
    const bool newProgram = NewPrograms.remove(proId);
    // Advertiser and category come before the program, whose row holds both IDs. They are ensured
    // for each record, also when the program is already known.
    AddAdvertiser(adId, Cell(values, Column::AdName));
    const std::int32_t cateId = AddCategory(Cell(values, Column::Category));
    if (newProgram)
        AddProgram(values, cateId);
    AddAction(proId, figures);
    SaveRewards(proId, figures);
}

void ReportWriter::AddProgram(const QStringList& values, std::int32_t cateId) {
    const QString endDate = Cell(values, Column::EndDate);
    // The one statement serves each new program in turn, so all eight parameters are bound on
    // every call, the end date on either branch.
    InsertProgram.Bind(1, Cell(values, Column::ProgramId))
        .Bind(2, Cell(values, Column::ProgramName).left(ImportedNameLength))
        .Bind(3, cateId)
        .Bind(4, Cell(values, Column::AdId))
        .Bind(5, Cell(values, Column::StartDate));
    if (endDate.isEmpty())
        InsertProgram.BindNull(6);
    else
        InsertProgram.Bind(6, endDate);
    // Only the exact text 契約中 gives 1; other text, an empty cell included, gives 0.
    InsertProgram.Bind(7, Cell(values, Column::ContractDate))
        .Bind(8, Cell(values, Column::State) == QStringLiteral("契約中") ? 1 : 0)
        .Execute();
}

// A reward of 0 or less is never written, so a stored reward stays when a later report shows 0.
void ReportWriter::SaveRewards(const QString& proId, const Figures& figures) {
    // This month's reward is only filled in when absent: a stored 300 stays when the report says
    // 450. In the two newer months the 450 would replace it.
    if (MonthBeforeIsEarliest && figures.At(Column::RewardEarlier) > 0)
        SaveReward(proId, Periods.MonthBefore, figures.At(Column::RewardEarlier), false);
    if (figures.At(Column::RewardLastMonth) > 0)
        SaveReward(proId, Periods.PreviousMonth, figures.At(Column::RewardLastMonth), true);
    if (figures.At(Column::RewardThisMonth) > 0)
        SaveReward(proId, Periods.ReportMonth, figures.At(Column::RewardThisMonth), true);
}

void ReportWriter::AddAdvertiser(const QString& adId, const QString& adName) {
    if (KnownAdvertisers.contains(adId))
        return;
    // An advertiser that the store already has keeps its stored name, even if the report spells it
    // differently.
    if (!FindAdvertiser.Bind(1, adId).Exists())
        InsertAdvertiser.Bind(1, adId).Bind(2, adName).Execute();
    KnownAdvertisers.insert(adId);
}

std::int32_t ReportWriter::AddCategory(const QString& name) {
    if (const auto known = KnownCategories.constFind(name); known != KnownCategories.cend())
        return *known;
    std::int32_t id = 0;
    // Categories are matched by name alone, and a new ID is drawn only when the name is not found.
    if (const std::optional<std::int64_t> found = FindCategory.Bind(1, name).FirstInteger()) {
        id = static_cast<std::int32_t>(*found);
    } else {
        id = CateIds.Next();
        InsertCategory.Bind(1, id).Bind(2, name).Execute();
    }
    KnownCategories.insert(name, id);
    return id;
}

void ReportWriter::AddAction(const QString& proId, const Figures& figures) {
    // Wide arithmetic: seven 32-bit figures can overflow a 32-bit sum.
    std::int64_t activity = 0;
    for (const Column column :
         {Column::SalesYesterday, Column::Unconfirmed, Column::SalesCount, Column::LeadCount,
          Column::RewardThisMonth, Column::ClickCount, Column::ImpressionCount})
        activity += figures.At(column);
    // A record whose figures add up to 0 gets no row. A row already stored for this program and
    // date stays, so importing the same day again does not change its figures.
    if (activity <= 0 || FindAction.Bind(1, proId).Bind(2, ReportDate).Exists())
        return;
    // The ID is drawn after the checks above, so a skipped record uses none up.
    InsertAction.Bind(1, ActIds.Next()).Bind(2, proId).Bind(3, ReportDate);
    // Parameters 4 to 10 follow the column order of the INSERT, not that of the sum above: 4 is
    // Uriage and takes RewardThisMonth, 10 is YesInpCnt and takes ImpressionCount.
    int index = 4;
    for (const Column column :
         {Column::RewardThisMonth, Column::SalesYesterday, Column::Unconfirmed, Column::SalesCount,
          Column::LeadCount, Column::ClickCount, Column::ImpressionCount})
        InsertAction.Bind(index++, figures.At(column));
    InsertAction.Execute();
}

void ReportWriter::SaveReward(const QString& proId, const QString& ymid, std::int32_t reward,
                              bool overwrite) {
    // One reward is kept for each program and period; an existing row is updated or left alone,
    // and no second one is added.
    if (const std::optional<std::int64_t> rewardId = FindReward.Bind(1, proId).Bind(2, ymid).FirstInteger()) {
        if (overwrite)
            UpdateReward.Bind(1, reward).Bind(2, *rewardId).Execute();
        return;
    }
    InsertReward.Bind(1, RewardIds.Next()).Bind(2, ymid).Bind(3, proId).Bind(4, reward).Execute();
}

void ReportWriter::MakeFilesDurable() {
    // Thrown as a StoreError so that ReportImporter::Run cancels the import instead of committing
    // rows whose files may not be on the disk.
    if (const std::optional<QString> error = Files.MakeDurable())
        throw StoreError(QStringLiteral("説明文のファイルをディスクに書き込めません。\r\n%1").arg(*error));
}

void ReportWriter::RememberIds() {
    CateIds.Remember();
    ActIds.Remember();
    RewardIds.Remember();
}
