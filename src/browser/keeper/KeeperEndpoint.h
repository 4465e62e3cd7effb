#pragma once

#include <QList>
#include <QString>
#include <optional>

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

    // Null, with the reason in error, when no private folder holds a short enough path.
    static std::optional<KeeperEndpoint> ForProfile(const QString& profileFolder, QString* error);
    // The other private folders where a keeper of the profile may listen: one started by a run
    // with another XDG_RUNTIME_DIR (or none) is still the program's own, not a foreign browser.
    static QList<KeeperEndpoint> Elsewhere(const QString& profileFolder);

    // The folder belongs to this user and no one else may enter it.
    static bool IsPrivateFolder(const QString& folder);
    // Makes the folder (0700) or checks an existing one.
    static bool MakePrivateFolder(const QString& folder);
    // The process at the other end of a connected Unix socket runs as this user.
    static bool PeerIsThisUser(int socketFd);

    // A socket connected to the keeper, checked; -1 with the reason when there is none or it
    // is not ours. NoKeeper tells "nothing listens" from a refusal.
    enum class ConnectResult { Connected, NoKeeper, Refused };
    ConnectResult Connect(int* socketFd, QString* error) const;
    // A socket bound and listening at SocketPath (0600), replacing a leftover file; -1 on failure.
    int Listen(QString* error) const;
};
