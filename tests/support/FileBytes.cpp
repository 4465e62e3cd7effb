/*
 * Reads a file in binary mode, so line endings arrive unchanged.
 */
#include "support/FileBytes.h"

#include <QFile>

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
