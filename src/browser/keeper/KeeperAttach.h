#pragma once

#include "browser/keeper/KeeperClient.h"
#include "browser/keeper/KeeperMode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// How a factory reaches its browser: through the keeper of its profile that runs already (this
// user's, checked, of the right kind), or through one it starts, detached, which starts the
// browser and keeps it and its windows open after this program ends. A browser that holds the
// profile without a keeper is never driven. Attach may wait (a local event loop) while the
// browser starts; a second Attach meanwhile waits for the same start instead of starting another.
class KeeperAttach {
public:
    struct Target {
        // Must be set: the kind the keeper keeps.
        const BrowserKind* Kind = nullptr;
        // Empty: this program.
        QString KeeperProgram;
        QString BrowserProgram;
        QString ProfileFolder;
        QStringList ExtraArguments;
        int LaunchTimeoutMs = 30000;
    };
    // What to say when a browser holds the profile without a keeper; empty when none does.
    using ProfileCheck = std::function<QString()>;

    // Fails when there is no browser to drive.
    Expected<KeeperLink> Attach(const Target& target, const ProfileCheck& heldWithoutKeeper);
    // Only a keeper that runs already.
    static Expected<KeeperLink> Reach(const Target& target);

    // The browsers and keepers started, by process id (tests end them).
    QList<qint64> Launched() const { return Browsers; }
    QList<qint64> Keepers() const { return KeeperPids; }

private:
    QList<qint64> Browsers;
    QList<qint64> KeeperPids;
    // The start in progress, shared with an Attach that waits for it from a nested event loop.
    std::shared_ptr<KeeperStart> CurrentStart;
};
