#include "import/ReportWriter.h"

#include "store/DescriptionFiles.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDir>

using A8ReportFormat::Column;

namespace {

QString Cell(const QStringList& values, Column column) {
    return values.at(column - 1);
}

// The store keeps the first 99 characters of a program name; a renaming may use 100.
constexpr int ImportedNameLength = 99;

} // namespace

ReportWriter::ReportWriter(StoreDb& store, QString programFolder, QString reportDate,
                           MonthRule::Periods periods)
    : Store(store), AppFolder(std::move(programFolder)), ReportDate(std::move(reportDate)),
      Periods(std::move(periods)), Files(AppFolder),
      CateIds(store, QStringLiteral("TCategoryMaster"), QStringLiteral("CateID")),
      ActIds(store, QStringLiteral("TActionMaster"), QStringLiteral("ActID")),
      RewardIds(store, QStringLiteral("TRewardMaster"), QStringLiteral("RewardID")),
      FindAdvertiser(store.Prepare(QStringLiteral("SELECT 1 FROM TADMaster WHERE ADID = ?"))),
      InsertAdvertiser(store.Prepare(QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES (?, ?)"))),
      FindCategory(store.Prepare(QStringLiteral("SELECT CateID FROM TCategoryMaster WHERE CateName = ?"))),
      InsertCategory(
          store.Prepare(QStringLiteral("INSERT INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"))),
      FindProgram(store.Prepare(QStringLiteral("SELECT 1 FROM TProgramMaster WHERE ProID = ?"))),
      InsertProgram(store.Prepare(
          QStringLiteral("INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, EndDate, "
                         "ContractDate, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))),
      FindAction(
          store.Prepare(QStringLiteral("SELECT 1 FROM TActionMaster WHERE ProID = ? AND ActDate = ?"))),
      InsertAction(store.Prepare(QStringLiteral(
          "INSERT INTO TActionMaster (ActID, ProID, ActDate, Uriage, YesUri, MikakuteiUri, YesUriCnt, "
          "YesReadCnt, YesClickCnt, YesInpCnt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))),
      FindReward(
          store.Prepare(QStringLiteral("SELECT RewardID FROM TRewardMaster WHERE ProID = ? AND YMID = ?"))),
      UpdateReward(store.Prepare(QStringLiteral("UPDATE TRewardMaster SET Reward = ? WHERE RewardID = ?"))),
      InsertReward(store.Prepare(
          QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES (?, ?, ?, ?)"))) {}

bool ReportWriter::Found(QSqlQuery& lookup, const QVariantList& params) {
    StoreDb::Execute(lookup, params);
    const bool found = lookup.next();
    lookup.finish();
    return found;
}

void ReportWriter::AddPeriods() {
    QSqlQuery find = Store.Prepare(QStringLiteral("SELECT 1 FROM TYMMaster WHERE YMID = ?"));
    QSqlQuery insert = Store.Prepare(QStringLiteral("INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)"));
    for (const auto& [ymid, earlier] :
         {std::pair{Periods.ReportMonth, false}, std::pair{Periods.PreviousMonth, false},
          std::pair{Periods.MonthBefore, true}}) {
        if (!Found(find, {ymid}))
            StoreDb::Execute(insert, {ymid, MonthRule::PeriodName(ymid, earlier)});
    }
}

void ReportWriter::ReadEarliestPeriod() {
    QSqlQuery oldest = Store.Run(QStringLiteral("SELECT YMID FROM TYMMaster ORDER BY YMID LIMIT 1"));
    MonthBeforeIsEarliest = oldest.next() && oldest.value(0).toString() == Periods.MonthBefore;
}

std::optional<QString> ReportWriter::AddRecord(const QStringList& values, const Figures& figures) {
    const QString adId = Cell(values, Column::AdId);
    const QString proId = Cell(values, Column::ProgramId);
    const bool newProgram = !Found(FindProgram, {proId});
    // The file goes first so that a failure leaves nothing of the record.
    if (newProgram) {
        const std::optional<QString> error =
            Files.Write(adId, proId, Cell(values, Column::Url), Cell(values, Column::Description));
        if (error) {
            const QString path = DescriptionFiles::FilePath(AppFolder, adId, proId).value_or(QString());
            return QStringLiteral("説明文のファイル %1 を書き込めません。\r\n%2")
                .arg(QDir::toNativeSeparators(path), *error);
        }
    }
    AddAdvertiser(adId, Cell(values, Column::AdName));
    const std::int32_t cateId = AddCategory(Cell(values, Column::Category));
    if (newProgram)
        AddProgram(values, cateId);
    AddAction(proId, figures);
    SaveRewards(proId, figures);
    return std::nullopt;
}

void ReportWriter::AddProgram(const QStringList& values, std::int32_t cateId) {
    const QString endDate = Cell(values, Column::EndDate);
    StoreDb::Execute(InsertProgram,
                     {Cell(values, Column::ProgramId),
                      Cell(values, Column::ProgramName).left(ImportedNameLength), cateId,
                      Cell(values, Column::AdId), Cell(values, Column::StartDate),
                      endDate.isEmpty() ? QVariant() : QVariant(endDate), Cell(values, Column::ContractDate),
                      Cell(values, Column::State) == QStringLiteral("契約中") ? 1 : 0});
}

// A reward of 0 or less is never written, so a stored reward stays when a later report shows 0.
void ReportWriter::SaveRewards(const QString& proId, const Figures& figures) {
    if (MonthBeforeIsEarliest && figures.At(Column::RewardEarlier) > 0)
        SaveReward(proId, Periods.MonthBefore, figures.At(Column::RewardEarlier), false);
    if (figures.At(Column::RewardLastMonth) > 0)
        SaveReward(proId, Periods.PreviousMonth, figures.At(Column::RewardLastMonth), true);
    if (figures.At(Column::RewardThisMonth) > 0)
        SaveReward(proId, Periods.ReportMonth, figures.At(Column::RewardThisMonth), true);
}

void ReportWriter::AddAdvertiser(const QString& adId, const QString& adName) {
    if (!Found(FindAdvertiser, {adId}))
        StoreDb::Execute(InsertAdvertiser, {adId, adName});
}

std::int32_t ReportWriter::AddCategory(const QString& name) {
    StoreDb::Execute(FindCategory, {name});
    if (FindCategory.next()) {
        const auto id = static_cast<std::int32_t>(FindCategory.value(0).toLongLong());
        FindCategory.finish();
        return id;
    }
    FindCategory.finish();
    const std::int32_t id = CateIds.Next();
    StoreDb::Execute(InsertCategory, {id, name});
    return id;
}

void ReportWriter::AddAction(const QString& proId, const Figures& figures) {
    // Wide arithmetic: seven 32-bit figures can overflow a 32-bit sum.
    std::int64_t activity = 0;
    for (const Column column :
         {Column::SalesYesterday, Column::Unconfirmed, Column::SalesCount, Column::LeadCount,
          Column::RewardThisMonth, Column::ClickCount, Column::ImpressionCount})
        activity += figures.At(column);
    if (activity <= 0 || Found(FindAction, {proId, ReportDate}))
        return;
    StoreDb::Execute(InsertAction, {ActIds.Next(), proId, ReportDate, figures.At(Column::RewardThisMonth),
                                    figures.At(Column::SalesYesterday), figures.At(Column::Unconfirmed),
                                    figures.At(Column::SalesCount), figures.At(Column::LeadCount),
                                    figures.At(Column::ClickCount), figures.At(Column::ImpressionCount)});
}

void ReportWriter::SaveReward(const QString& proId, const QString& ymid, std::int32_t reward,
                              bool overwrite) {
    StoreDb::Execute(FindReward, {proId, ymid});
    if (FindReward.next()) {
        const qlonglong rewardId = FindReward.value(0).toLongLong();
        FindReward.finish();
        if (overwrite)
            StoreDb::Execute(UpdateReward, {reward, rewardId});
        return;
    }
    FindReward.finish();
    StoreDb::Execute(InsertReward, {RewardIds.Next(), ymid, proId, reward});
}

void ReportWriter::MakeFilesDurable() {
    if (const std::optional<QString> error = Files.MakeDurable())
        throw StoreError(QStringLiteral("説明文のファイルをディスクに書き込めません。\r\n%1").arg(*error));
}

void ReportWriter::RememberIds() {
    CateIds.Remember();
    ActIds.Remember();
    RewardIds.Remember();
}
