#pragma once

#include <QString>

class QSqlError;

// SQLite's result codes in the words the user reads. SQLite's own English text is kept only as
// the last line, in brackets, for whoever has to look into it.
namespace SqliteMessages {

// What went wrong, for the codes a user can meet: another program holds the store, the disk is
// full, the file or its folder is read-only, the file is damaged or not a store, and so on.
// Extended codes count as their primary code.
QString Describe(int resultCode);
// The code of a Qt SQL error, or -1 when the driver gave none.
int CodeOf(const QSqlError& error);
// The Japanese sentence, then SQLite's text as a detail line (when there is one).
QString Text(int resultCode, const QString& rawText);
QString Text(const QSqlError& error);

} // namespace SqliteMessages
