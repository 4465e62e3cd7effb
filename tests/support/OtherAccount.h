#pragma once

#include "support/SharedTempFolder.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

// What another account of the machine can do, tried as "nobody" with runuser (the tests run as
// root for it).
// At the top of a test that tries another account: only root can become one, so the test is
// skipped otherwise, except under CI=true, where the tests run as root and it must not be.
#define REQUIRE_OTHER_ACCOUNT()                                                                              \
    do {                                                                                                     \
        if (::geteuid() != 0) {                                                                              \
            if (qgetenv("CI") == "true")                                                                     \
                FAIL() << "under CI the tests run as root, so that a second user can be tried";              \
            GTEST_SKIP() << "Run the tests as root to try another user (runuser -u nobody).";                \
        }                                                                                                    \
    } while (false)

namespace OtherAccount {

// The runuser arguments that run the command as nobody.
QStringList AsNobody(const QStringList& command);
// Runs the command as nobody and gives its standard output, trimmed.
QString RunAsNobody(const QStringList& command);

} // namespace OtherAccount

// A copy of a probe program or script where nobody can read and run it: in a folder of the
// system's shared temporary folder, which they can reach whatever TMPDIR names.
class NobodysProbe {
public:
    explicit NobodysProbe(const QString& original);
    QString Path() const;
    QString Folder() const { return Dir.path(); }

private:
    QTemporaryDir Dir;
    QString Name;
};

// Lets other users through every folder above the path, and at the path itself, for its span.
class OpenedPath {
public:
    explicit OpenedPath(const QString& path);
    ~OpenedPath();

private:
    PassageAbove Above;
    std::pair<QString, mode_t> Saved;
};
