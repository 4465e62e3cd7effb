#pragma once

#include <QString>
#include <optional>

class StoreDb;

// The program's own choices kept in the store (TChoiceMaster), so that they travel with it and
// the user's perukion.ini is never rewritten.
class StoreChoices {
public:
    explicit StoreChoices(StoreDb& store);

    // Throws StoreError.
    std::optional<QString> Find(const QString& name);
    void Save(const QString& name, const QString& value);
    // A random ID made at its first use and kept from then on; a copy of the store has the same.
    QString StoreId();

private:
    StoreDb& Store;
};
