/*
 * Reads and writes named text values in one table through StoreDb::Run, with an upsert so that
 * saving a name again replaces its value. The store's ID is one more row there, made on demand.
 */
#include "store/StoreChoices.h"

#include "store/StoreDb.h"
#include "store/StoreValue.h"

#include <QRandomGenerator>

namespace {

const QString StoreIdName = QStringLiteral("StoreId");

QString RandomId() {
    quint64 words[2];
    // Two 64-bit words are 16 bytes, so the ID is 32 hexadecimal digits.
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

} // namespace

StoreChoices::StoreChoices(StoreDb& store) : Store(store) {}

std::optional<QString> StoreChoices::Find(const QString& name) {
    QSqlQuery query = Store.Run(QStringLiteral("SELECT Value FROM TChoiceMaster WHERE Name = ?"), {name});
    if (!query.next())
        return std::nullopt;
    return StoreValue::TextOrEmpty(query.value(0));
}

void StoreChoices::Save(const QString& name, const QString& value) {
    Store.Run(QStringLiteral("INSERT INTO TChoiceMaster (Name, Value) VALUES (?, ?) "
                             "ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"),
              {name, value});
}

QString StoreChoices::StoreId() {
    // Made once: a second copy of the program racing for it keeps the first one's.
    Store.Run(QStringLiteral("INSERT OR IGNORE INTO TChoiceMaster (Name, Value) VALUES (?, ?)"),
              {StoreIdName, RandomId()});
    // Read back rather than returned from RandomId, since the insert is ignored when the row
    // exists.
    return Find(StoreIdName).value_or(QString());
}
