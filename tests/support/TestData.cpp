/*
 * Joins a file name to the directory fixed at compile time.
 */
#include "support/TestData.h"

QString TestDataPath(const QString& name) {
    return QStringLiteral(PERUKION_TEST_DATA "/") + name;
}
