#pragma once

#include <QString>

// The lock a browser keeps in its profile folder while it runs. A browser that holds our
// profile without a keeper (one started by an earlier version over a TCP port, or a Firefox
// whose keeper was killed) is found by it and never driven. Each kind reads its own lock
// (BrowserKind::ProfileHolder) and asks here whether the process it names still holds it.
namespace ProfileLock {

// The process id when that process is alive (no zombie) and runs on the profile, else 0. A
// crashed browser leaves its lock behind, and its process id may have gone to another program.
qint64 LiveOnProfile(qint64 pid, const QString& profileFolder);

} // namespace ProfileLock
