#pragma once

#include <QString>
#include <vector>

class StoreDb;

// One service's row of the login table, unscrambled. A value that is Null or cannot be
// unscrambled reads as the empty text.
struct ServiceLoginRow {
    QString AFID;
    QString AFName;
    QString ID;
    QString Password;
};

// One service's stored login, unscrambled; each part empty when not set.
struct StoredLogin {
    QString LoginId;
    QString Password;
};

// The login IDs and passwords of the affiliate services in TAfiliateIDPass, stored scrambled
// so that the launcher and the A8 login can replay them. The one reader of that table: a value
// that is Null or cannot be unscrambled reads as the empty text everywhere.
class ServiceLogins {
public:
    enum class LoginField { ID, Password };
    enum class EditResult {
        Stored,
        NoSuchRow,
        // The text holds a character that code page 932 cannot hold or gives back as another.
        CannotHoldCharacter
    };

    explicit ServiceLogins(StoreDb& store);

    // Adds the rows of the known services that the table lacks; existing rows keep their
    // name and order.
    void SeedServiceRows();
    void EnsureServiceRow(const QString& afid, const QString& afName, int sort);

    // Every row in display order, each cell read on its own.
    std::vector<ServiceLoginRow> ReadRows();
    // The login of one service; a service without a row has none. Throws StoreError.
    StoredLogin Find(const QString& afid);

    // Stores the typed text trimmed, with its letters' case kept, scrambled.
    EditResult StoreEdit(const QString& afid, LoginField field, const QString& typed);

private:
    StoreDb& Store;
};
