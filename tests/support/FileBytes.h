#pragma once

#include <QByteArray>
#include <QString>

// The whole content of the file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);
