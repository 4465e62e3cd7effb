#pragma once

#include "platform/Failure.h"

#include <QList>
#include <QString>

// Why no keeper was reached: none listens there (one may be started; the failure has no
// message), or what listens may not be used (its message says why).
enum class KeeperUnreached { NoKeeper, Refused };

// Where the keeper of a browser profile offers its connection: a Unix socket named after the
// profile in a folder that only this user can enter: $XDG_RUNTIME_DIR when it is such a
// folder, otherwise a folder of the profile's own. Both ends check every peer's user.
struct KeeperEndpoint {
    QString Folder;
    QString SocketPath;
    // Held (flock) by the keeper for as long as it runs, so that only one keeps a profile.
    QString LockPath;

    // The longest path a Unix socket address holds.
    static constexpr int MaxSocketPathBytes = 107;

    // Fails when no private folder holds a short enough path.
    static Expected<KeeperEndpoint> ForProfile(const QString& profileFolder);
    // The other private folders where a keeper of the profile may listen: one started by a run
    // with another XDG_RUNTIME_DIR (or none) is still the program's own, not a foreign browser.
    static QList<KeeperEndpoint> Elsewhere(const QString& profileFolder);

    // The folder belongs to this user and no one else may enter it.
    static bool IsPrivateFolder(const QString& folder);
    // Makes the folder (0700) or checks an existing one.
    static bool MakePrivateFolder(const QString& folder);
    // The process at the other end of a connected Unix socket runs as this user.
    static bool PeerIsThisUser(int socketFd);

    // A socket connected to the keeper, checked: its descriptor.
    Expected<int, KeeperUnreached> Connect() const;
    // A socket bound and listening at SocketPath (0600), replacing a leftover file: its descriptor.
    Expected<int> Listen() const;
};
