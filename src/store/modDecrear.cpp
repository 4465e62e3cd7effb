#include "store/modDecrear.h"

#include "platform/HalfWidthSpaces.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/StoreValue.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace {

// Table and column names go into SQL text, so only the store's own ID columns are allowed.
void RequireIdColumn(const QString& table, const QString& column) {
    static const QList<QPair<QString, QString>> known{
        {QStringLiteral("TCategoryMaster"), QStringLiteral("CateID")},
        {QStringLiteral("TActionMaster"), QStringLiteral("ActID")},
        {QStringLiteral("TRewardMaster"), QStringLiteral("RewardID")},
    };
    if (!known.contains(qMakePair(table, column)))
        throw StoreError(QStringLiteral("ID 列ではありません: %1.%2").arg(table, column));
}

std::int32_t CheckedId(std::int64_t id) {
    if (id > std::numeric_limits<std::int32_t>::max())
        throw StoreError(QStringLiteral("新しい ID を割り当てられません。"));
    return static_cast<std::int32_t>(id);
}

} // namespace

NewIdAllocator::NewIdAllocator(StoreDb& store, QString table, QString column)
    : Store(store), Table(std::move(table)), Column(std::move(column)) {
    RequireIdColumn(Table, Column);
}

void NewIdAllocator::Load() {
    // Without gaps (the usual case) the lowest ID is 1 and the highest equals the count.
    // Each is its own statement: alone, MIN and MAX are one index seek and COUNT(*) reads
    // only the smallest index; together they would scan the table.
    const auto single = [this](const QString& sql) {
        QSqlQuery query = Store.Run(sql);
        return query.next() ? StoreValue::WholeOrZero(query.value(0)) : 0;
    };
    const std::int64_t highest = single(QStringLiteral("SELECT MAX(%1) FROM %2").arg(Column, Table));
    // A remembered run that still ends at the highest ID holds: rows are only ever added, and
    // the store forgets the run when a row is deleted or an ID changed.
    QSqlQuery remembered =
        Store.Run(QStringLiteral("SELECT DenseEnd FROM TIdMaster WHERE TableName = ?"), {Table});
    if (remembered.next() && remembered.value(0).toLongLong() == highest) {
        DenseEnd = highest;
        Above.clear();
        Loaded = true;
        return;
    }
    remembered.finish();
    const std::int64_t lowest = single(QStringLiteral("SELECT MIN(%1) FROM %2").arg(Column, Table));
    const std::int64_t count = single(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table));
    Above.clear();
    if (count == 0 || (lowest == 1 && highest == count)) {
        DenseEnd = highest;
        Loaded = true;
        return;
    }
    DenseEnd = 0;
    QSqlQuery walk = Store.Run(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(Table, Column));
    bool broken = false;
    while (walk.next()) {
        const std::int64_t id = walk.value(0).toLongLong();
        if (!broken && id == DenseEnd + 1) {
            DenseEnd = id;
            continue;
        }
        broken = true;
        Above.push_back(id);
    }
    std::reverse(Above.begin(), Above.end());
    Loaded = true;
}

std::int32_t NewIdAllocator::Next() {
    if (!Loaded)
        Load();
    if (Above.empty())
        return CheckedId(++DenseEnd);
    const std::int64_t id = Above.back() - 1;
    if (id == DenseEnd + 1) {
        DenseEnd = id;
        while (!Above.empty() && Above.back() == DenseEnd + 1) {
            DenseEnd = Above.back();
            Above.pop_back();
        }
    } else {
        Above.push_back(id);
    }
    return CheckedId(id);
}

void NewIdAllocator::Remember() {
    if (!Loaded || !Above.empty())
        return;
    Store.Run(QStringLiteral("INSERT OR REPLACE INTO TIdMaster (TableName, DenseEnd) VALUES (?, ?)"),
              {Table, static_cast<qint64>(DenseEnd)});
}

namespace modDecrear {

std::int32_t GetNewID(StoreDb& store, const QString& table, const QString& column) {
    NewIdAllocator allocator(store, table, column);
    return allocator.Next();
}

std::int32_t GetCateID(StoreDb& store, const QString& name) {
    // Only half-width spaces, as the import trims the names it stores: a full-width space or a
    // tab at an end is part of the name.
    QSqlQuery query = store.Run(QStringLiteral("SELECT CateID FROM TCategoryMaster WHERE CateName = ?"),
                                {HalfWidthSpaces::Trim(name)});
    if (!query.next())
        return -1;
    return static_cast<std::int32_t>(query.value(0).toLongLong());
}

} // namespace modDecrear
