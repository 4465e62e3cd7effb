/*
 * Keeps the services' passwords in the store or in the keyring and routes reads, writes and moves
 * by a choice saved in the store. Where() takes that choice or, without one, derives the place
 * from what is there at the moment; Read looks into the store first in either case. A move copies
 * the passwords to the new place before it removes them from the old one, and saves the choice in
 * the transaction that changes the store, so one that stops midway leaves them readable. Keyring
 * faults become messages in the result, store faults are exceptions.
 */
#include "credentials/ServiceSecrets.h"

#include "credentials/Keyring.h"
#include "credentials/ScrambledCell.h"
#include "store/StoreChoices.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QSqlQuery>
#include <vector>

namespace {

// These texts are saved in the store and compared when read back, so a changed spelling would turn
// a choice already saved into none.
const QString PlaceName = QStringLiteral("PasswordPlace");
const QString KeyringValue = QStringLiteral("keyring");
const QString StoreValueText = QStringLiteral("store");

struct PasswordCell {
    QString AFID;
    QString Password;  // unscrambled; empty when none
    bool Held = false; // the cell holds anything at all, even a value that reads as empty
};

// Copies the cells out and lets the query end, so that a caller can wait for the keyring or change
// the table with no read open on it.
std::vector<PasswordCell> ReadCells(StoreDb& store) {
    std::vector<PasswordCell> cells;
    QSqlQuery query =
        store.Run(QStringLiteral("SELECT AFID, Password FROM TAfiliateIDPass ORDER BY sort, rowid"));
    while (query.next()) {
        const QVariant value = query.value(1);
        cells.push_back({query.value(0).toString(), ScrambledCell::Read(value),
                         !StoreValue::IsNull(value) && !value.toString().isEmpty()});
    }
    return cells;
}

// What the user is told, with what to do; the keyring's own words (D-Bus's English) stay out.
QString Describe(const Keyring::Reply& reply) {
    switch (reply.Kind) {
    case Keyring::Outcome::Done:
        return QString();
    case Keyring::Outcome::NotFound:
        return QStringLiteral("キーリングにパスワードがありません。");
    case Keyring::Outcome::Unavailable:
        return QStringLiteral(
            "デスクトップのキーリング（Secret Service）が見つかりません。\r\n"
            "GNOME キーリング（gnome-keyring）か KWallet を入れて、デスクトップにログインした"
            "状態で使ってください。");
    case Keyring::Outcome::Locked:
        return QStringLiteral(
            "デスクトップのキーリングがロックされています。\r\n"
            "キーリングのロックを解除してから（ロック解除の確認が出たら、ログインのパスワード"
            "を入力してください）、もう一度お試しください。");
    case Keyring::Outcome::Denied:
        return QStringLiteral("キーリングの使用が許可されませんでした。");
    case Keyring::Outcome::TimedOut:
        return QStringLiteral(
            "キーリングが時間内に応答しませんでした（ロック解除の確認が開いたままかもしれません）。");
    // Shares the general text after the switch, which also answers for a value outside the enum.
    case Keyring::Outcome::Failed:
        break;
    }
    return QStringLiteral("キーリングを読み書きできませんでした。");
}

ServiceSecrets::Done Refused(const QString& problem) {
    return {false, problem};
}

// Zeroes what a delete frees, so that no removed value stays readable in the file's free space.
class SecureDelete {
public:
    explicit SecureDelete(StoreDb& store) : Store(store) {
        // The setting belongs to the database connection, which outlives this object, so the
        // destructor switches it off again.
        Store.Run(QStringLiteral("PRAGMA secure_delete = ON"));
    }
    ~SecureDelete() {
        // An exception that leaves a destructor ends the program. If switching off fails, the
        // setting stays on, which costs extra writes but no data.
        try {
            Store.Run(QStringLiteral("PRAGMA secure_delete = OFF"));
        } catch (const StoreError&) {
        }
    }

private:
    StoreDb& Store;
};

} // namespace

ServiceSecrets::ServiceSecrets(StoreDb& store, Keyring& keyring) : Store(store), Secrets(keyring) {}

std::optional<ServiceSecrets::Place> ServiceSecrets::Chosen() {
    // An absent value equals neither text, and an unknown text also counts as no choice.
    const std::optional<QString> value = StoreChoices(Store).Find(PlaceName);
    if (value == KeyringValue)
        return Place::Keyring;
    if (value == StoreValueText)
        return Place::Store;
    return std::nullopt;
}

// The keyring is asked last, so it is not touched when the store settles the question. Without a
// choice, an empty store and an answering keyring give Keyring; the same store holding one
// readable password gives Store.
ServiceSecrets::Place ServiceSecrets::Where() {
    if (const std::optional<Place> chosen = Chosen())
        return *chosen;
    if (StoreHoldsPasswords())
        return Place::Store;
    return Secrets.Reachable() ? Place::Keyring : Place::Store;
}

bool ServiceSecrets::StoreHoldsPasswords() {
    for (const PasswordCell& cell : ReadCells(Store)) {
        if (!cell.Password.isEmpty())
            return true;
    }
    return false;
}

bool ServiceSecrets::ShouldOfferMove() {
    return !Chosen() && StoreHoldsPasswords() && Secrets.Reachable();
}

void ServiceSecrets::KeepInStore() {
    SaveChoice(Place::Store);
}

// Opens no transaction of its own, so a caller that has one open commits the choice together with
// its other changes.
void ServiceSecrets::SaveChoice(Place place) {
    StoreChoices(Store).Save(PlaceName, place == Place::Keyring ? KeyringValue : StoreValueText);
}

// The store's ID keeps apart the items of two stores in one keyring: AFID "7" and store ID "abc"
// give "7 abc". Items already written are found by this exact text, so its form has to stay.
QString ServiceSecrets::ItemKey(const QString& afid, const QString& storeId) const {
    return afid + u' ' + storeId;
}

// Only looks the ID up. Nullopt tells Read and MoveToStore that there is no key to ask the keyring
// for, so they skip it.
std::optional<QString> ServiceSecrets::KnownStoreId() {
    return StoreChoices(Store).Find(QStringLiteral("StoreId"));
}

ServiceSecrets::PasswordRead ServiceSecrets::Read(const QString& afid, int timeoutMs) {
    QSqlQuery query =
        Store.Run(QStringLiteral("SELECT Password FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    // A service without a row reads like one without a password: empty, with no message and no
    // fault.
    if (!query.next())
        return {};
    // A password still in the store is used wherever the choice points: a move that was ended
    // midway leaves it there, or in both places.
    const QString stored = ScrambledCell::Read(query.value(0));
    query.finish();
    if (!stored.isEmpty() || Where() != Place::Keyring)
        return {stored, QString()};
    const std::optional<QString> storeId = KnownStoreId();
    if (!storeId)
        return {};
    const Keyring::Reply reply = Secrets.Read(ItemKey(afid, *storeId), timeoutMs);
    // No item simply means that no password was set, so it is not reported as a fault.
    if (reply.Kind == Keyring::Outcome::NotFound)
        return {};
    if (reply.Kind != Keyring::Outcome::Done)
        return {QString(), Describe(reply), reply.Kind};
    return {reply.Secret, QString()};
}

ServiceSecrets::Done ServiceSecrets::Write(const QString& afid, const QString& plain, int timeoutMs) {
    if (Where() == Place::Store) {
        const std::optional<QString> scrambled = ScrambledCell::For(plain);
        if (!scrambled)
            return Refused(QStringLiteral("パスワードに登録できない文字が含まれています。"));
        const QSqlQuery update = Store.Run(
            QStringLiteral("UPDATE TAfiliateIDPass SET Password = ? WHERE AFID = ?"), {*scrambled, afid});
        // SQLite counts a matched row even when its value stays the same, so 0 means that no row
        // has this AFID.
        return update.numRowsAffected() > 0 ? Done{}
                                            : Refused(QStringLiteral("そのサービスは登録されていません。"));
    }
    // Checked before the keyring is called, so that no item is made for a service that the table
    // does not have.
    QSqlQuery exists = Store.Run(QStringLiteral("SELECT 1 FROM TAfiliateIDPass WHERE AFID = ?"), {afid});
    if (!exists.next())
        return Refused(QStringLiteral("そのサービスは登録されていません。"));
    exists.finish();
    const QString key = ItemKey(afid, StoreChoices(Store).StoreId());
    const Keyring::Reply reply =
        plain.isEmpty() ? Secrets.Remove(key, timeoutMs) : Secrets.Write(key, plain, timeoutMs);
    if (reply.Kind != Keyring::Outcome::Done)
        return Refused(Describe(reply));
    // The keyring has accepted the change before the store is touched. Clearing the cell matters
    // because Read prefers it: an old password left there would hide the new one. Saving the
    // choice also fixes a place that Where() may only have derived.
    StoreTransaction transaction(Store);
    SaveChoice(Place::Keyring);
    Store.Run(QStringLiteral("UPDATE TAfiliateIDPass SET Password = NULL WHERE AFID = ?"), {afid});
    transaction.Commit();
    return {};
}

ServiceSecrets::Done ServiceSecrets::MoveToKeyring(int timeoutMs) {
    if (!Secrets.Reachable())
        return Refused(Describe({Keyring::Outcome::Unavailable, QString(), Secrets.UnreachableReason()}));
    const std::vector<PasswordCell> cells = ReadCells(Store);
    const QString storeId = StoreChoices(Store).StoreId();
    // The store is unchanged throughout this loop, so a return from it leaves the passwords where
    // they were. Items written up to then stay in the keyring, and another attempt uses the same
    // keys for them.
    for (const PasswordCell& cell : cells) {
        if (cell.Password.isEmpty())
            continue;
        const QString key = ItemKey(cell.AFID, storeId);
        const Keyring::Reply written = Secrets.Write(key, cell.Password, timeoutMs);
        if (written.Kind != Keyring::Outcome::Done)
            return Refused(Describe(written));
        const Keyring::Reply back = Secrets.Read(key, timeoutMs);
        if (back.Kind != Keyring::Outcome::Done)
            return Refused(Describe(back));
        if (back.Secret != cell.Password)
            return Refused(QStringLiteral("キーリングに書いたパスワードが、読み返すと違っていました。"));
    }

    {
        // Declared before the transaction and therefore destroyed after it, so zeroing is still on
        // when the commit writes the pages.
        SecureDelete zeroed(Store);
        StoreTransaction transaction(Store);
        // The rows are written afresh: emptying the whole table zeroes its pages, so that no
        // earlier value of a cell stays behind in their free space either.
        std::vector<QVariantList> rows;
        // Password is left out on purpose, which is what drops it from the rows. Any other column
        // added to the table has to be named here and in the INSERT, or this move would lose its
        // values.
        QSqlQuery query = Store.Run(QStringLiteral("SELECT AFID, AFName, sort, ID FROM TAfiliateIDPass"));
        while (query.next())
            rows.push_back({query.value(0), query.value(1), query.value(2), query.value(3)});
        query.finish();
        Store.Run(QStringLiteral("DELETE FROM TAfiliateIDPass"));
        QSqlQuery insert = Store.Prepare(
            QStringLiteral("INSERT INTO TAfiliateIDPass (AFID, AFName, sort, ID) VALUES (?, ?, ?, ?)"));
        for (const QVariantList& row : rows)
            StoreDb::Execute(insert, row);
        SaveChoice(Place::Keyring);
        transaction.Commit();
    }
    // The earlier pages go from the write-ahead log into the file and the log is emptied.
    Store.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return {};
}

ServiceSecrets::Done ServiceSecrets::MoveToStore(int timeoutMs) {
    const std::vector<PasswordCell> cells = ReadCells(Store);
    const std::optional<QString> storeId = KnownStoreId();
    struct Back {
        QString AFID;
        QString Scrambled;
    };
    // The passwords are collected here first, so that no transaction stays open while the keyring
    // waits for the user, and a refusal returns before the store has changed.
    std::vector<Back> back;
    if (storeId) {
        if (!Secrets.Reachable())
            return Refused(Describe({Keyring::Outcome::Unavailable, QString(), Secrets.UnreachableReason()}));
        for (const PasswordCell& cell : cells) {
            // A password still in the store wins over the keyring's, as it does in Read.
            if (!cell.Password.isEmpty())
                continue;
            const Keyring::Reply reply = Secrets.Read(ItemKey(cell.AFID, *storeId), timeoutMs);
            if (reply.Kind == Keyring::Outcome::NotFound ||
                (reply.Kind == Keyring::Outcome::Done && reply.Secret.isEmpty()))
                continue;
            if (reply.Kind != Keyring::Outcome::Done)
                return Refused(Describe(reply));
            // Tested for each password before the first UPDATE: one that the scrambler cannot give
            // back unchanged stops the whole move, and the message names its service.
            const std::optional<QString> scrambled = ScrambledCell::For(reply.Secret);
            if (!scrambled)
                return Refused(
                    QStringLiteral(
                        "%1 のパスワードに、データ保管用ファイルに登録できない文字が含まれています。")
                        .arg(cell.AFID));
            back.push_back({cell.AFID, *scrambled});
        }
    }

    StoreTransaction transaction(Store);
    for (const Back& password : back)
        Store.Run(QStringLiteral("UPDATE TAfiliateIDPass SET Password = ? WHERE AFID = ?"),
                  {password.Scrambled, password.AFID});
    SaveChoice(Place::Store);
    transaction.Commit();

    if (!storeId)
        return {};
    // Only now: until the commit the keyring is where the passwords are.
    QString left;
    // Goes through all rows, including those whose password was in the store already, since an
    // earlier move may have left an item for them. A failure does not stop the loop; the first one
    // is reported.
    for (const PasswordCell& cell : cells) {
        const Keyring::Reply removed = Secrets.Remove(ItemKey(cell.AFID, *storeId), timeoutMs);
        if (removed.Kind != Keyring::Outcome::Done && left.isEmpty())
            left = Describe(removed);
    }
    // Ok is false here although the commit stands: the passwords are in the store and the choice
    // is Store.
    if (!left.isEmpty())
        return Refused(
            QStringLiteral(
                "パスワードはデータ保管用ファイルに戻しましたが、キーリングの項目を消せませんでした。\r\n") +
            left);
    return {};
}
