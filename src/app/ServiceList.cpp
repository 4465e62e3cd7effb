#include "app/ServiceList.h"

#include "store/StoreDb.h"
#include "store/StoreValue.h"

namespace ServiceList {

namespace {

constexpr int KeyGap = 50;
constexpr int KeyLength = 20;

} // namespace

QStringList Entries(StoreDb& store) {
    // rowid breaks ties of sort in the order the services were added.
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT AFID, AFName, ID FROM TAfiliateIDPass ORDER BY sort, rowid"));
    QStringList entries;
    while (query.next()) {
        // The stored ID is scrambled; it is empty exactly when no login ID is set.
        if (StoreValue::TextOrEmpty(query.value(2)).trimmed().isEmpty())
            continue;
        entries.append(
            EntryText(StoreValue::TextOrEmpty(query.value(1)), StoreValue::TextOrEmpty(query.value(0))));
    }
    return entries;
}

QString EntryText(const QString& afName, const QString& afId) {
    return afName + QString(KeyGap, u' ') + afId;
}

QString KeyOfEntry(const QString& entry) {
    return entry.right(KeyLength).trimmed();
}

} // namespace ServiceList
