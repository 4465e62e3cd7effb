#include "credentials/ServiceLogins.h"

#include "platform/AffiliateServices.h"
#include "platform/HalfWidthSpaces.h"
#include "store/StoreDb.h"
#include "store/StoreValue.h"
#include "store/modEncryption.h"

#include <QSqlQuery>

namespace {

// A value this program did not scramble (wrong length, stray symbols) shows as empty
// rather than as nonsense.
QString UnscrambledCell(const QVariant& value) {
    const std::optional<QString> stored = StoreValue::Text(value);
    if (!stored || stored->size() % 3 != 0)
        return QString();
    return modEncryption::TryUnscrambleText(*stored).value_or(QString());
}

} // namespace

ServiceLogins::ServiceLogins(StoreDb& store) : Store(store) {}

void ServiceLogins::SeedServiceRows() {
    // One commit for the six rows of a first opening instead of six.
    StoreTransaction transaction(Store);
    for (const AffiliateService& service : AffiliateServices::All())
        EnsureServiceRow(service.AFID, service.AFName, service.Sort);
    transaction.Commit();
}

void ServiceLogins::EnsureServiceRow(const QString& afid, const QString& afName, int sort) {
    QSqlQuery existing = Store.Run(QStringLiteral("SELECT 1 FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    const bool found = existing.next();
    existing.finish();
    if (found)
        return;
    Store.Run(QStringLiteral("INSERT INTO TAfiliateIDPass (AFID, AFName, sort) VALUES (?, ?, ?)"),
              {afid, afName, sort});
}

std::vector<ServiceLoginRow> ServiceLogins::ReadRows() {
    std::vector<ServiceLoginRow> rows;
    QSqlQuery query = Store.Run(
        QStringLiteral("SELECT AFID, AFName, ID, Password FROM TAfiliateIDPass ORDER BY sort, rowid"));
    while (query.next()) {
        rows.push_back({StoreValue::TextOrEmpty(query.value(0)), StoreValue::TextOrEmpty(query.value(1)),
                        UnscrambledCell(query.value(2)), UnscrambledCell(query.value(3))});
    }
    return rows;
}

StoredLogin ServiceLogins::Find(const QString& afid) {
    QSqlQuery query =
        Store.Run(QStringLiteral("SELECT ID, Password FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    StoredLogin login;
    if (query.next()) {
        login.LoginId = UnscrambledCell(query.value(0));
        login.Password = UnscrambledCell(query.value(1));
    }
    return login;
}

ServiceLogins::EditResult ServiceLogins::StoreEdit(const QString& afid, LoginField field,
                                                   const QString& typed) {
    const QString plain = HalfWidthSpaces::Trim(typed);
    const std::optional<QString> scrambled = modEncryption::ScrambleText(plain);
    // Some characters (WAVE DASH, YEN SIGN) share a code with another one and would come
    // back as that one, so the launcher would replay a different text.
    if (!scrambled || modEncryption::TryUnscrambleText(*scrambled) != plain)
        return EditResult::CannotHoldCharacter;
    // A cleared cell stores the empty text; the scrambler gives a null QString, which binds as Null.
    const QString value = scrambled->isEmpty() ? QString(QLatin1String("")) : *scrambled;
    const QString sql = field == LoginField::ID
                            ? QStringLiteral("UPDATE TAfiliateIDPass SET ID = ? WHERE AFID = ?")
                            : QStringLiteral("UPDATE TAfiliateIDPass SET Password = ? WHERE AFID = ?");
    const QSqlQuery update = Store.Run(sql, {value, afid});
    return update.numRowsAffected() > 0 ? EditResult::Stored : EditResult::NoSuchRow;
}
