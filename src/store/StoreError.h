#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

// A failed read or write of the store. Windows catch it at their event and say so.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message, int resultCode = -1)
        : std::runtime_error(message.toStdString()), Code(resultCode) {}
    // SQLite's failure in Japanese, its own text as the last line.
    static StoreError FromSql(const QSqlError& error);

    QString Message() const { return QString::fromStdString(what()); }
    // SQLite's result code, -1 for a failure of the program's own.
    int ResultCode() const { return Code; }

private:
    int Code;
};
