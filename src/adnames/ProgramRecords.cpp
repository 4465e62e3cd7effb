/*
 * Reads program rows from QProgramMaster and writes a changed name to TProgramMaster. ReadAll and
 * Find share one SELECT and one row reader, so a row has the same fields whichever way it was
 * fetched.
 */
#include "adnames/ProgramRecords.h"

#include "store/StoreDb.h"
#include "store/StoreValue.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ProgramRecords {

namespace {

// ReadRow takes the columns by position, so a column added or moved here must be changed there
// too. It ends without a condition so that Find can append its WHERE.
const QString SelectAll = QStringLiteral("SELECT ProID, ProName, CateID, CateName, ADID, ADName, StartDate, "
                                         "EndDate, ContractDate FROM QProgramMaster");

ProgramRow ReadRow(const QSqlQuery& query) {
    using StoreValue::TextOrEmpty;
    ProgramRow row;
    row.ProID = TextOrEmpty(query.value(0));
    row.ProName = TextOrEmpty(query.value(1));
    row.CateID = StoreValue::WholeOrZero(query.value(2));
    row.CateName = TextOrEmpty(query.value(3));
    row.ADID = TextOrEmpty(query.value(4));
    row.ADName = TextOrEmpty(query.value(5));
    row.StartDate = TextOrEmpty(query.value(6));
    row.EndDate = TextOrEmpty(query.value(7));
    row.ContractDate = TextOrEmpty(query.value(8));
    return row;
}

} // namespace

QList<ProgramRow> ReadAll(StoreDb& store) {
    QSqlQuery query = store.Run(SelectAll);
    QList<ProgramRow> rows;
    while (query.next())
        rows.append(ReadRow(query));
    return rows;
}

std::optional<ProgramRow> Find(StoreDb& store, const QString& proId) {
    // The ID is bound as a parameter, so quotes in it cannot alter the statement.
    QSqlQuery query = store.Run(SelectAll + QStringLiteral(" WHERE ProID = ?"), {proId});
    if (!query.next())
        return std::nullopt;
    return ReadRow(query);
}

bool StoreName(StoreDb& store, const QString& proId, const QString& name) {
    const QSqlQuery query =
        store.Run(QStringLiteral("UPDATE TProgramMaster SET ProName = ? WHERE ProID = ?"), {name, proId});
    // False means that no row has this ProID. Storing the name a row already has still gives true,
    // because SQLite counts matched rows, not changed values.
    return query.numRowsAffected() > 0;
}

} // namespace ProgramRecords
