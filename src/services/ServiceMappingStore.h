#pragma once

#include "services/ServiceMapping.h"

#include <QDateTime>
#include <QString>
#include <optional>

class StoreDb;

// The mappings the user saved, one per service and header line, so that the next file with the
// same header is read without questions. Throws StoreError when the store fails.
namespace ServiceMappingStore {

void Save(StoreDb& store, const QString& afid, const QString& headerLine, const ServiceMapping& mapping,
          const QDateTime& savedAt);
std::optional<ServiceMapping> Find(StoreDb& store, const QString& afid, const QString& headerLine);

} // namespace ServiceMappingStore
