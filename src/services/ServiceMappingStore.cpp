/*
 * Keeps each mapping as JSON text in a row found by service and header line.
 */
#include "services/ServiceMappingStore.h"

#include "store/StoreDb.h"

#include <QDateTime>

namespace ServiceMappingStore {

void Save(StoreDb& store, const QString& afid, const QString& headerLine, const ServiceMapping& mapping,
          const QDateTime& savedAt) {
    // A second save for the same service and header replaces the mapping and its time, where a
    // plain insert would fail on the duplicate.
    store.Run(
        QStringLiteral("INSERT INTO TServiceMapping (AFID, HeaderLine, Mapping, SavedAt) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (AFID, HeaderLine) DO UPDATE SET Mapping = excluded.Mapping, "
                       "SavedAt = excluded.SavedAt"),
        {afid, headerLine, QString::fromUtf8(mapping.ToJson()),
         savedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))});
}

std::optional<ServiceMapping> Find(StoreDb& store, const QString& afid, const QString& headerLine) {
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT Mapping FROM TServiceMapping WHERE AFID = ? AND HeaderLine = ?"),
                  {afid, headerLine});
    if (!query.next())
        return std::nullopt;
    // A nullopt from FromJson is passed on, so to the caller it looks the same as no saved
    // mapping.
    return ServiceMapping::FromJson(query.value(0).toString().toUtf8());
}

} // namespace ServiceMappingStore
