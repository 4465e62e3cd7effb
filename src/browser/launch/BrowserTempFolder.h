#pragma once

#include <QString>

// The temporary folder a browser of ours gets instead of the system's, so that what it leaves
// there when it is killed (Chromium's folder of its profile's socket, Firefox's start-up files)
// never piles up among everyone's: "perukion-tmp" inside its profile folder, so that a run's
// throw-away profile takes it along.
//
//   const BrowserTempFolder::Given temp = BrowserTempFolder::Prepare(profile, room, holder);
//   ChildProcess::Start(program, arguments, descriptors, temp.Folder, temp.WorkingFolder);
//
// Each start empties it of what an earlier browser on the profile left, unless the profile's lock
// names a browser that still runs: only the user's own entries, and never through a link.
namespace BrowserTempFolder {

struct Given {
    // For TMPDIR; empty: the folder could not be used, and the browser keeps the system's.
    QString Folder;
    // Where the browser starts, when Folder is relative to it; empty: wherever we are.
    QString WorkingFolder;
};

// The folder's name inside the profile.
QString Name();

// Makes the folder (0700), or checks the one there: a real folder of this user's, closed to
// others, and empties it when holder is 0 (no browser holds the profile). room: the bytes that
// must be left after it in a Unix socket address (0: the browser makes no socket there); where
// the full path leaves too few, the browser is started in its profile folder and given the
// folder's name alone.
Given Prepare(const QString& profileFolder, int room, qint64 holder);

} // namespace BrowserTempFolder
