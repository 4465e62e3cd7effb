#pragma once

#include "store/StoreDb.h"
#include "store/modEncryption.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <optional>

// A row of the login table, its ID and password scrambled as the login table stores them;
// nullopt stores a Null.
inline void AddService(StoreDb& store, const QString& afId, const QString& name, int sort,
                       std::optional<QString> id, std::optional<QString> password = std::nullopt) {
    const auto scrambled = [](const std::optional<QString>& plain) -> QVariant {
        if (!plain)
            return QVariant();
        const std::optional<QString> text = modEncryption::ScrambleText(*plain);
        EXPECT_TRUE(text.has_value());
        return text.value_or(QString());
    };
    store.Run(QStringLiteral(
                  "INSERT INTO TAfiliateIDPass (AFID, AFName, sort, ID, Password) VALUES (?, ?, ?, ?, ?)"),
              {afId, name, sort, scrambled(id), scrambled(password)});
}
