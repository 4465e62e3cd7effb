#pragma once

#include <QString>
#include <optional>

// What runs after the store connection is closed: the exit is counted in cnt.txt and,
// when the counter is above 10, the store first gives back the space it has free.
namespace Shutdown {

struct Result {
    bool Compacted = false;
    std::optional<QString> Message; // why cnt.txt could not be written
};

Result Run(const QString& programFolder, const QString& databasePassword);

} // namespace Shutdown
