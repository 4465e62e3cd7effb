#pragma once

#include <QString>
#include <QStringList>

class StoreDb;

// The services that have a login ID, as the main window lists them. An entry is the
// service's name, 50 spaces and its key, so that the key sits out of sight at the list's
// width and can be taken back from the entry alone.
namespace ServiceList {

// In the order of the services' sort column; throws StoreError.
QStringList Entries(StoreDb& store);
QString EntryText(const QString& afName, const QString& afId);
// The key: the entry's last 20 characters, trimmed.
QString KeyOfEntry(const QString& entry);

} // namespace ServiceList
