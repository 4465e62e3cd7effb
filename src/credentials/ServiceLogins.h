#pragma once

#include "credentials/ServiceSecrets.h"
#include "platform/Failure.h"

#include <QString>
#include <vector>

class Keyring;
class StoreDb;

// One service's row of the login table, unscrambled. A value that is Null or cannot be
// unscrambled reads as the empty text.
struct ServiceLoginRow {
    // Why the password is not known here: it lives in a keyring that would not give it (locked,
    // refused, too slow) or in one that cannot be reached at all. Never: the password is missing.
    enum class Unread { No, InKeyring, KeyringUnavailable };

    QString AFID;
    QString AFName;
    QString ID;
    QString Password;
    Unread PasswordUnread = Unread::No;
};

// The login table's rows in display order, and why the keyring could not give their passwords.
struct ServiceLoginRows {
    std::vector<ServiceLoginRow> Rows;
    QString Message; // the keyring's first fault, for the user; empty when none
};

// One service's stored login, unscrambled; each part empty when not set.
struct StoredLogin {
    QString LoginId;
    QString Password;
    // Why the password could not be read from the keyring; empty when it was read or none is kept.
    QString PasswordProblem;
};

// The login IDs of the affiliate services in TAfiliateIDPass, stored scrambled, and their
// passwords wherever ServiceSecrets keeps them, so that the launcher and the A8 login can replay
// them. The reader and writer of the table's rows (ServiceSecrets keeps its Password column,
// app/ServiceList reads the IDs for the main window's list): a value that is Null or cannot be
// unscrambled reads as the empty text everywhere.
class ServiceLogins {
public:
    enum class LoginField { ID, Password };
    // Why an edit was not stored.
    enum class EditRefusal {
        NoSuchRow,
        // The text holds a character that code page 932 cannot hold or gives back as another.
        CannotHoldCharacter,
        // The keyring refused or did not answer; nothing was stored.
        KeyringFailed
    };

    ServiceLogins(StoreDb& store, Keyring& keyring);

    // Adds the rows of the known services that the table lacks; existing rows keep their
    // name and order.
    void SeedServiceRows();
    void EnsureServiceRow(const QString& afid, const QString& afName, int sort);

    // Every row in display order, each cell read on its own. After the first password that the
    // keyring cannot give, the others are not asked for.
    ServiceLoginRows ReadRows();
    // The login of one service; a service without a row has none. Throws StoreError.
    StoredLogin Find(const QString& afid);

    // Stores the typed text trimmed, with its letters' case kept: the ID scrambled, the password
    // where passwords live. A cleared ID removes the password's keyring item with it. A refusal
    // leaves everything as it was; its message says why (for KeyringFailed, the keyring's answer).
    std::optional<Failure<EditRefusal>> StoreEdit(const QString& afid, LoginField field,
                                                  const QString& typed);

    ServiceSecrets& Secrets() { return Passwords; }

private:
    StoreDb& Store;
    ServiceSecrets Passwords;
};
