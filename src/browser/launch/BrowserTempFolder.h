#pragma once

#include <QString>

// The temporary folder a browser of ours gets instead of the system's, so that what it leaves
// there when it is killed (Chromium's folder of its profile's socket, Firefox's start-up files)
// never piles up among everyone's: "perukion-tmp" inside its profile folder, so that a run's
// throw-away profile takes it along, or, where that path is too long for the socket a browser
// makes in it, a folder of the profile's own in the private XDG_RUNTIME_DIR.
//
//   const QString temp = BrowserTempFolder::Prepare(profile, Room, holder);   // empty: the system's
//
// Each start empties it of what an earlier browser on the profile left, unless the profile's lock
// names a browser that still runs: only the user's own entries, and never through a link.
namespace BrowserTempFolder {

// The folder's path for the profile, room bytes left in a Unix socket address after it (0: no
// socket goes there). Empty when no such folder fits.
QString PathFor(const QString& profileFolder, int room);

// Makes the folder (0700), or checks the one there: a real folder of this user's, closed to
// others. Empties it when holder is 0 (no browser holds the profile). Its path, or empty when it
// cannot be used, and the browser keeps the system's temporary folder.
QString Prepare(const QString& profileFolder, int room, qint64 holder);

} // namespace BrowserTempFolder
