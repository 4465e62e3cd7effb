#pragma once

#include <QByteArray>
#include <QStringList>

class StoreDb;
struct sqlite3_session;

// Records what the store's own connection changes in the named tables, from its construction
// on, as a changeset. Every table named needs a primary key.
class ChangeRecorder {
public:
    // Throws StoreError when the connection is not SQLite or a table cannot be recorded.
    ChangeRecorder(StoreDb& store, const QStringList& tables);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // The changes so far, each row once with its first and last values; throws StoreError.
    QByteArray Changeset() const;

private:
    sqlite3_session* Session = nullptr;
};
