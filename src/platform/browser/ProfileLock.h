#pragma once

#include <QString>

// The lock a Chromium-family browser keeps in its profile folder while it runs: a symbolic link
// "SingletonLock" to "<host>-<pid>". A browser that holds our profile without a keeper (one
// started by an earlier version over a TCP port) is found by it and never driven.
namespace ProfileLock {

// The process id of a running browser on this machine that holds the profile, or 0.
qint64 Holder(const QString& profileFolder);

} // namespace ProfileLock
