#include "teststore/StoreRows.h"

#include "store/StoreDb.h"
#include "store/modEncryption.h"

#include <stdexcept>

namespace StoreRows {

namespace {

const QString CategorySql = QStringLiteral("INSERT INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)");
const QString AdvertiserSql = QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES (?, ?)");
const QString ProgramSql =
    QStringLiteral("INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, "
                   "EndDate, ContractDate, State) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
const QString DaySql = QStringLiteral("INSERT INTO TActionMaster (ActID, ProID, ActDate, Uriage, YesUri, "
                                      "MikakuteiUri, YesUriCnt, YesReadCnt, YesClickCnt, YesInpCnt) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString RewardSql =
    QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES (?, ?, ?, ?)");
const QString PeriodSql = QStringLiteral("INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)");

QString NameOr(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name;
}

QVariantList Values(const Category& row) {
    return {row.CateID, NameOr(row.CateName, QStringLiteral("カテゴリ%1").arg(row.CateID))};
}

QVariantList Values(const Advertiser& row) {
    return {row.ADID, NameOr(row.ADName, QStringLiteral("広告主") + row.ADID)};
}

QVariantList Values(const Program& row) {
    return {row.ProID,     row.ProName, row.CateID,       row.ADID,
            row.StartDate, row.EndDate, row.ContractDate, row.State};
}

QVariantList Values(const Day& row) {
    return {row.ActID,        row.ProID,     row.ActDate,    row.Uriage,      row.YesUri,
            row.MikakuteiUri, row.YesUriCnt, row.YesReadCnt, row.YesClickCnt, row.YesInpCnt};
}

QVariantList Values(const Reward& row) {
    return {row.RewardID, row.YMID, row.ProID, row.Amount};
}

QVariantList Values(const Period& row) {
    return {row.YMID, row.YMName};
}

// A test that names a text the scrambler cannot hold has a fault of its own: it fails loudly.
QVariant Scrambled(const std::optional<QString>& plain) {
    if (!plain)
        return QVariant();
    const std::optional<QString> text = modEncryption::ScrambleText(*plain);
    if (!text)
        throw std::invalid_argument("a login text that the scrambler cannot hold");
    return *text;
}

} // namespace

void Add(StoreDb& store, const Category& row) {
    store.Run(CategorySql, Values(row));
}

void Add(StoreDb& store, const Advertiser& row) {
    store.Run(AdvertiserSql, Values(row));
}

void Add(StoreDb& store, const Program& row) {
    store.Run(ProgramSql, Values(row));
}

void Add(StoreDb& store, const Day& row) {
    store.Run(DaySql, Values(row));
}

void Add(StoreDb& store, const Reward& row) {
    store.Run(RewardSql, Values(row));
}

void Add(StoreDb& store, const Period& row) {
    store.Run(PeriodSql, Values(row));
}

void Add(StoreDb& store, const Login& row) {
    store.Run(QStringLiteral(
                  "INSERT INTO TAfiliateIDPass (AFID, AFName, sort, ID, Password) VALUES (?, ?, ?, ?, ?)"),
              {row.AFID, row.AFName, row.Sort, Scrambled(row.ID), Scrambled(row.Password)});
}

void Add(StoreDb& store, const ProgramPassword& row) {
    store.Run(QStringLiteral("INSERT INTO LoginPassword (password) VALUES (?)"), {row.Kept});
}

void Add(StoreDb& store, const std::vector<Row>& rows) {
    for (const Row& row : rows)
        std::visit([&store](const auto& one) { Add(store, one); }, row);
}

void AddWithOwners(StoreDb& store, const Program& row) {
    store.Run(QStringLiteral("INSERT OR IGNORE INTO TADMaster (ADID, ADName) VALUES (?, ?)"),
              Values(Advertiser{.ADID = row.ADID}));
    store.Run(QStringLiteral("INSERT OR IGNORE INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"),
              Values(Category{.CateID = row.CateID}));
    Add(store, row);
}

Writer::Writer(StoreDb& store) : Store(store) {}

QSqlQuery& Writer::Statement(Table table) {
    static const std::array<const QString*, TableCount> sql{&CategorySql, &AdvertiserSql, &ProgramSql,
                                                            &DaySql,      &RewardSql,     &PeriodSql};
    std::optional<QSqlQuery>& statement = Statements[table];
    if (!statement)
        statement = Store.Prepare(*sql[table]);
    return *statement;
}

void Writer::Add(const Category& row) {
    StoreDb::Execute(Statement(Categories), Values(row));
}

void Writer::Add(const Advertiser& row) {
    StoreDb::Execute(Statement(Advertisers), Values(row));
}

void Writer::Add(const Program& row) {
    StoreDb::Execute(Statement(Programs), Values(row));
}

void Writer::Add(const Day& row) {
    StoreDb::Execute(Statement(Days), Values(row));
}

void Writer::Add(const Reward& row) {
    StoreDb::Execute(Statement(Rewards), Values(row));
}

void Writer::Add(const Period& row) {
    StoreDb::Execute(Statement(Periods), Values(row));
}

} // namespace StoreRows
