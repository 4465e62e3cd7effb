#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <optional>

class ChangesetLayout;
class QSqlDatabase;
class StoreDb;

// A changeset of the store's own connection: counted, inverted, and applied with every conflict
// refused, so that a change that no longer matches the store changes nothing.
namespace Changeset {

struct TableCounts {
    int Inserted = 0;
    int Updated = 0;
    int Deleted = 0;
};

// One row change: its table, its kind and the values it holds (the old ones of a deletion,
// the new ones of an insertion; for an update the new ones, null where unchanged).
struct Row {
    QString Table;
    enum class Kind { Insert, Update, Delete } Op = Kind::Insert;
    QVariantList Values;
};

// Every function here throws StoreError on a changeset that is not well formed, before SQLite
// reads any of it.
QMap<QString, TableCounts> Count(const QByteArray& changeset);
// What is wrong with a changeset kept for these tables of the store: damage of its layout, a
// table not among them, or a table that it does not fit (Unfit). Nullopt when it is sound.
std::optional<QString> Damage(StoreDb& store, const QByteArray& changeset, const QStringList& tables);
// SQLite applies a changeset to a table that has at least the recorded columns, the key in the
// same places and no key column beyond them (a column added later is left to its default). The
// message naming the first recorded table that the store's does not fit so; nullopt when all fit.
// Throws StoreError.
std::optional<QString> Unfit(const QSqlDatabase& db, const ChangesetLayout& layout);
// The changes of one table, in the changeset's order.
QList<Row> Rows(const QByteArray& changeset, const QString& table);
QByteArray Invert(const QByteArray& changeset);

struct Conflict {
    QString Table;
    enum class Kind { None, Changed, Missing, Exists, Constraint } What = Kind::None;
    QVariantList Key; // the primary key values of the row
};

// Applies inside the caller's transaction. On the first conflict nothing of the changeset stays
// applied and the conflict is returned; Kind::None when all of it applied. Throws StoreError
// when the store refuses for another reason.
Conflict Apply(StoreDb& store, const QByteArray& changeset);

} // namespace Changeset
