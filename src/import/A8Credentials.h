#pragma once

#include <QString>

class StoreDb;

// The A8 login ID and password of the login table, unscrambled; empty when not set.
struct A8Credentials {
    QString LoginId;
    QString Password;

    // A missing row, a Null value or a value that does not unscramble counts as not set.
    // Throws StoreError.
    static A8Credentials ReadStored(StoreDb& store);

    // The input boxes that ask for a value not set; what is typed there is never stored.
    static QString LoginIdPrompt();
    static QString LoginIdTitle();
    static QString PasswordPrompt();
    static QString PasswordTitle();
};
