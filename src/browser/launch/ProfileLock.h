#pragma once

#include <QString>

// The lock a browser keeps in its profile folder while it runs. A browser that holds our
// profile without a keeper (one started by an earlier version over a TCP port, or a Firefox
// whose keeper was killed) is found by it and never driven.
namespace ProfileLock {

// A Chromium-family browser's "SingletonLock", a symbolic link to "<host>-<pid>": the process id
// of a running browser on this machine that holds the profile, or 0.
qint64 Holder(const QString& profileFolder);
// Firefox's "lock", a symbolic link to "<address>:+<pid>": likewise.
qint64 FirefoxHolder(const QString& profileFolder);

} // namespace ProfileLock
