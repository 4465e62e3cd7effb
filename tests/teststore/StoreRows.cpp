/*
 * Turns plain row structs into parameterised INSERT statements and runs them on a StoreDb. A Row's
 * variant index picks its SQL from InsertSql, while the matching Values overload supplies the
 * bindings, so the alternatives, the SQL table and each Values list have to stay in step. Login
 * and ProgramPassword lie outside the variant and carry their own SQL. The free Add functions pass
 * the SQL text on each call, whereas Writer keeps one prepared statement per alternative and
 * reuses it.
 */
#include "teststore/StoreRows.h"

#include "store/StoreDb.h"
#include "store/modEncryption.h"

#include <stdexcept>

namespace StoreRows {

namespace {

// In the order of Row's alternatives.
const std::array<QString, std::variant_size_v<Row>> InsertSql{
    QStringLiteral("INSERT INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"),
    QStringLiteral("INSERT INTO TADMaster (ADID, ADName) VALUES (?, ?)"),
    QStringLiteral(
        "INSERT INTO TProgramMaster (ProID, ProName, CateID, ADID, StartDate, EndDate, ContractDate, "
        "State) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
    QStringLiteral(
        "INSERT INTO TActionMaster (ActID, ProID, ActDate, Uriage, YesUri, MikakuteiUri, YesUriCnt, "
        "YesReadCnt, YesClickCnt, YesInpCnt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    QStringLiteral("INSERT INTO TRewardMaster (RewardID, YMID, ProID, Reward) VALUES (?, ?, ?, ?)"),
    QStringLiteral("INSERT INTO TYMMaster (YMID, YMName) VALUES (?, ?)"),
};

QString NameOr(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name;
}

// With CateID 3 and no name, the stored name is "カテゴリ3".
QVariantList Values(const Category& row) {
    return {row.CateID, NameOr(row.CateName, QStringLiteral("カテゴリ%1").arg(row.CateID))};
}

QVariantList Values(const Advertiser& row) {
    return {row.ADID, NameOr(row.ADName, QStringLiteral("広告主") + row.ADID)};
}

// Binding is by position: this order must match the column list in InsertSql, or values land in
// the wrong columns.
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
    // An invalid QVariant binds as SQL NULL, which keeps a missing text distinct from an empty
    // one.
    if (!plain)
        return QVariant();
    const std::optional<QString> text = modEncryption::ScrambleText(*plain);
    if (!text)
        throw std::invalid_argument("a login text that the scrambler cannot hold");
    return *text;
}

} // namespace

// A new alternative in Row needs its own Values overload, or this visit does not compile.
static QVariantList ValuesOf(const Row& row) {
    return std::visit([](const auto& one) { return Values(one); }, row);
}

void Add(StoreDb& store, const Row& row) {
    store.Run(InsertSql[row.index()], ValuesOf(row));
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
        Add(store, row);
}

void AddWithOwners(StoreDb& store, const Program& row) {
    // Only the key is given, so a new row gets the fallback name, such as "広告主ad1"; on a key
    // conflict, OR IGNORE leaves the existing row and its name untouched.
    store.Run(QStringLiteral("INSERT OR IGNORE INTO TADMaster (ADID, ADName) VALUES (?, ?)"),
              Values(Advertiser{.ADID = row.ADID}));
    store.Run(QStringLiteral("INSERT OR IGNORE INTO TCategoryMaster (CateID, CateName) VALUES (?, ?)"),
              Values(Category{.CateID = row.CateID}));
    Add(store, Row(row));
}

// Only a reference is kept, so the store must outlive the Writer.
Writer::Writer(StoreDb& store) : Store(store) {}

void Writer::Add(const Row& row) {
    // Taken by reference so that the statement prepared on the first row of a type stays in its
    // slot for later rows.
    std::optional<QSqlQuery>& statement = Statements[row.index()];
    if (!statement)
        statement = Store.Prepare(InsertSql[row.index()]);
    StoreDb::Execute(*statement, ValuesOf(row));
}

} // namespace StoreRows
