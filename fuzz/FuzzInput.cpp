/*
 * Reports a failed property and aborts, so that it ends the process like a crash.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailure(const char* property, const QString& detail) {
    std::fprintf(stderr, "property failed: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}
