/*
 * Keeps one password hash in a table and compares typed text with it. Store and Matches pass their
 * text through the same Normalise, so letter case makes no difference; a change to Normalise could
 * stop hashes already stored from matching.
 */
#include "store/ProgramPassword.h"

#include "platform/HalfWidthSpaces.h"
#include "store/PasswordHash.h"
#include "store/StoreDb.h"
#include "store/StoreValue.h"

#include <QSqlQuery>

namespace ProgramPassword {

QString Normalise(const QString& typed) {
    return HalfWidthSpaces::Trim(typed).toLower();
}

QString StoredHash(StoreDb& store) {
    QSqlQuery query = store.Run(QStringLiteral("SELECT password FROM LoginPassword ORDER BY rowid LIMIT 1"));
    if (!query.next())
        return QString();
    return StoreValue::TextOrEmpty(query.value(0)).trimmed();
}

bool IsSet(StoreDb& store) {
    return !StoredHash(store).isEmpty();
}

bool Matches(const QString& storedHash, const QString& typed) {
    return PasswordHash::Verify(storedHash, Normalise(typed));
}

void Store(StoreDb& store, const QString& newPassword) {
    const QString normalised = Normalise(newPassword);
    const QString value =
        normalised.isEmpty() ? QString(QLatin1String("")) : PasswordHash::Create(normalised);
    // Same order as in StoredHash, so the row written is the row read.
    QSqlQuery first = store.Run(QStringLiteral("SELECT rowid FROM LoginPassword ORDER BY rowid LIMIT 1"));
    if (first.next()) {
        const qint64 rowId = first.value(0).toLongLong();
        // Ends the read before the same table is written.
        first.finish();
        store.Run(QStringLiteral("UPDATE LoginPassword SET password = ? WHERE rowid = ?"), {value, rowId});
    } else {
        first.finish();
        store.Run(QStringLiteral("INSERT INTO LoginPassword (password) VALUES (?)"), {value});
    }
}

} // namespace ProgramPassword
