#pragma once

#include <QString>

// The path of a file in tests/data.
QString TestDataPath(const QString& name);
