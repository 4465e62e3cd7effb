#pragma once

#include "credentials/Keyring.h"

#include <QString>
#include <optional>

class StoreDb;

// Decides where the services' passwords live and reads, writes and moves them there: in the
// desktop keyring (one item per service, keyed by its AFID and the store's ID) or scrambled in
// TAfiliateIDPass's Password column as designed. The login IDs always stay in the store.
class ServiceSecrets {
public:
    enum class Place { Store, Keyring };

    // A read that a window waits for: an unlock prompt left open must not hang the window.
    static constexpr int WindowTimeoutMs = 20000;
    // A move from the tool or the start-up question, where the user may have to unlock first.
    static constexpr int MoveTimeoutMs = 120000;

    struct PasswordRead {
        QString Password; // empty when none is stored or it could not be read
        QString Message;  // why the keyring could not give it; empty otherwise
        // The keyring's answer when it could not give the password; Done otherwise.
        Keyring::Outcome Fault = Keyring::Outcome::Done;
    };
    struct Done {
        bool Ok = true;
        QString Message; // what went wrong, in the user's words
    };

    ServiceSecrets(StoreDb& store, Keyring& keyring);

    // The choice kept in the store; nullopt until one is made. Throws StoreError, as every
    // member that reads the store does.
    std::optional<Place> Chosen();
    // The choice; without one, the store while it holds a password, else the keyring when one
    // answers, else the store.
    Place Where();
    bool StoreHoldsPasswords();
    // At a start: a keyring answers, the store holds passwords and the user was never asked.
    bool ShouldOfferMove();
    // The user's No to moving: the passwords stay in the store and the question is not asked again.
    void KeepInStore();

    PasswordRead Read(const QString& afid, int timeoutMs = WindowTimeoutMs);
    // The text is stored where passwords live; an empty one removes the password. On a keyring
    // fault nothing is written anywhere. The caller checks that the scrambler can hold the text.
    Done Write(const QString& afid, const QString& plain, int timeoutMs = WindowTimeoutMs);

    // Each password is written to the keyring, read back and compared, and only then all are
    // removed from the store, in one transaction, leaving no trace of them in the store's file.
    Done MoveToKeyring(int timeoutMs = MoveTimeoutMs);
    // Each keyring password is written back scrambled, in one transaction, and then its item is
    // removed.
    Done MoveToStore(int timeoutMs = MoveTimeoutMs);

private:
    QString ItemKey(const QString& afid, const QString& storeId) const;
    std::optional<QString> KnownStoreId();
    void SaveChoice(Place place);

    StoreDb& Store;
    Keyring& Secrets;
};
