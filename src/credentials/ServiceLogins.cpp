/*
 * Joins each service's ID, unscrambled from the login table, with its password, fetched through
 * ServiceSecrets, and sends edits the opposite way. An edit is trimmed, tested against the
 * scrambler and matched to a row before anything is stored. Passwords works on the same store as
 * the queries here, so a query is finished before the call that follows it. Store faults leave as
 * exceptions, while keyring faults come back as messages in the result.
 */
#include "credentials/ServiceLogins.h"

#include "credentials/ScrambledCell.h"
#include "platform/HalfWidthSpaces.h"
#include "program/AffiliateServices.h"
#include "store/StoreDb.h"
#include "store/StoreValue.h"

#include <QSqlQuery>

ServiceLogins::ServiceLogins(StoreDb& store, Keyring& keyring) : Store(store), Passwords(store, keyring) {}

void ServiceLogins::SeedServiceRows() {
    // One commit for the six rows of a first opening instead of six.
    StoreTransaction transaction(Store);
    for (const AffiliateService& service : AffiliateServices::All())
        EnsureServiceRow(service.AFID, service.AFName, service.Sort);
    transaction.Commit();
}

// The lookup decides alone: a row already there is left untouched with its login, so a repeated
// call for the same AFID changes nothing.
void ServiceLogins::EnsureServiceRow(const QString& afid, const QString& afName, int sort) {
    QSqlQuery existing = Store.Run(QStringLiteral("SELECT 1 FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    const bool found = existing.next();
    existing.finish();
    if (found)
        return;
    Store.Run(QStringLiteral("INSERT INTO TAfiliateIDPass (AFID, AFName, sort) VALUES (?, ?, ?)"),
              {afid, afName, sort});
}

ServiceLoginRows ServiceLogins::ReadRows() {
    ServiceLoginRows table;
    std::vector<ServiceLoginRow>& rows = table.Rows;
    // Rows with an equal sort follow by rowid, so the order does not vary between reads.
    QSqlQuery query =
        Store.Run(QStringLiteral("SELECT AFID, AFName, ID FROM TAfiliateIDPass ORDER BY sort, rowid"));
    while (query.next()) {
        rows.push_back({StoreValue::TextOrEmpty(query.value(0)), StoreValue::TextOrEmpty(query.value(1)),
                        ScrambledCell::Read(query.value(2)), QString()});
    }
    // The rows are all in memory before the first password is asked for, because that call runs
    // its own query and may wait long for the keyring.
    query.finish();
    QString& firstProblem = table.Message;
    ServiceLoginRow::Unread unread = ServiceLoginRow::Unread::No;
    for (ServiceLoginRow& row : rows) {
        // After the first fault the keyring is not asked again: a row with a login is marked as
        // the first was, since its password is where that one's is.
        if (!firstProblem.isEmpty()) {
            // A row without an ID stays at No. If the second of four rows meets a locked keyring,
            // the third and fourth become InKeyring when they have an ID, and the user waits for
            // one timeout instead of three.
            if (!row.ID.isEmpty())
                row.PasswordUnread = unread;
            continue;
        }
        const ServiceSecrets::PasswordRead read = Passwords.Read(row.AFID);
        row.Password = read.Password;
        firstProblem = read.Message;
        if (read.Fault != Keyring::Outcome::Done) {
            unread = read.Fault == Keyring::Outcome::Unavailable ? ServiceLoginRow::Unread::KeyringUnavailable
                                                                 : ServiceLoginRow::Unread::InKeyring;
            if (!row.ID.isEmpty())
                row.PasswordUnread = unread;
        }
    }
    return table;
}

StoredLogin ServiceLogins::Find(const QString& afid) {
    QSqlQuery query = Store.Run(QStringLiteral("SELECT ID FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    StoredLogin login;
    if (!query.next())
        return login;
    login.LoginId = ScrambledCell::Read(query.value(0));
    query.finish();
    const ServiceSecrets::PasswordRead read = Passwords.Read(afid);
    login.Password = read.Password;
    // A keyring fault does not cost the caller the ID, which is already filled in.
    login.PasswordProblem = read.Message;
    return login;
}

std::optional<Failure<ServiceLogins::EditRefusal>>
ServiceLogins::StoreEdit(const QString& afid, LoginField field, const QString& typed) {
    const QString plain = HalfWidthSpaces::Trim(typed);
    const std::optional<QString> scrambled = ScrambledCell::For(plain);
    // Checked for the keyring too, so that a password can always move back into the store.
    if (!scrambled)
        return Failure<EditRefusal>{EditRefusal::CannotHoldCharacter,
                                    QStringLiteral("登録できない文字（絵文字など）が含まれています。")};
    // An UPDATE for an unknown AFID would change no row and raise no error, so the row is looked
    // up first.
    QSqlQuery exists = Store.Run(QStringLiteral("SELECT 1 FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    const bool found = exists.next();
    exists.finish();
    if (!found)
        return Failure<EditRefusal>{EditRefusal::NoSuchRow,
                                    QStringLiteral("このサービスはログインの一覧にありません。")};

    const bool removesLogin = field == LoginField::ID && plain.isEmpty();
    if (field == LoginField::Password ||
        (removesLogin && Passwords.Where() == ServiceSecrets::Place::Keyring)) {
        // The keyring goes first, so that its refusal returns while the ID is still in the table.
        // A cleared ID writes an empty password here, which removes the item, and then goes on to
        // the UPDATE.
        const ServiceSecrets::Done written =
            Passwords.Write(afid, field == LoginField::Password ? plain : QString());
        if (!written.Ok)
            return Failure<EditRefusal>{EditRefusal::KeyringFailed, written.Message};
        if (field == LoginField::Password)
            return std::nullopt;
    }
    Store.Run(QStringLiteral("UPDATE TAfiliateIDPass SET ID = ? WHERE AFID = ?"), {*scrambled, afid});
    return std::nullopt;
}
