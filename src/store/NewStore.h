#pragma once

#include <QString>
#include <optional>

namespace NewStore {

// Creates the program folder (owner-only) when it is missing and an empty store in it, the
// one way both `perukion-cli init` and a first start make a store. Returns why it could not.
std::optional<QString> CreateInFolder(const QString& folder, const QString& databasePassword);

} // namespace NewStore
