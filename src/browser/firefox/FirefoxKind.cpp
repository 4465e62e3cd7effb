/*
 * Describes Firefox to the rest of the program as one BrowserKind record of names, patterns and
 * functions that make its objects. LockHolder, stored as ProfileHolder, finds the process that
 * holds a profile through the lock link in its folder. The record is built on the first call of
 * FirefoxKind and shared by later callers.
 */
#include "browser/firefox/FirefoxKind.h"

#include "browser/firefox/FirefoxFactory.h"
#include "browser/firefox/HeadlessFirefox.h"
#include "browser/firefox/KeptFirefox.h"
#include "browser/launch/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

// "lock", a symbolic link to "<address>:+<pid>" (no path, so not QFile::symLinkTarget).
qint64 LockHolder(const QString& profileFolder) {
    const QByteArray link = QFile::encodeName(QDir(profileFolder).filePath(QStringLiteral("lock")));
    char target[256];
    // readlink adds no terminating zero, so the text is built from the returned length. A missing
    // lock gives -1 and so the answer 0.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return 0;
    const QByteArray text(target, length);
    // A target ending in :+4242 gives 4242. Without a plus, or without a number after it, isNumber
    // is false and the answer is 0.
    const qsizetype plus = text.lastIndexOf('+');
    bool isNumber = false;
    const qint64 pid = plus < 0 ? 0 : text.mid(plus + 1).toLongLong(&isNumber);
    return isNumber ? ProfileLock::LiveOnProfile(pid, profileFolder) : 0;
}

} // namespace

const BrowserKind& FirefoxKind() {
    static const BrowserKind kind{
        .Name = QStringLiteral("firefox"),
        .Title = QStringLiteral("Firefox"),
        .NameWords = {QStringLiteral("firefox"), QStringLiteral("iceweasel"), QStringLiteral("librewolf")},
        .VersionPattern = QStringLiteral("^Mozilla Firefox"),
        .OnPath = {QStringLiteral("firefox-esr"), QStringLiteral("firefox")},
        .ProfileName = QStringLiteral("firefox-profile"),
        .Protocol = QStringLiteral("bidi"),
        .ProfileHolder = LockHolder,
        .Keep =
            [](const BrowserOptions& options) {
                return std::make_unique<KeptFirefox>(options.BrowserPath, options.ProfileFolder,
                                                     options.ExtraArguments, options.LaunchTimeoutMs);
            },
        .Factory = [](const BrowserOptions& options) { return std::make_unique<FirefoxFactory>(options); },
        // On a private temporary profile of the run's own: the program folder is not used.
        .Headless = [](const BrowserOptions& options,
                       const QString&) { return std::make_unique<HeadlessFirefox>(options); },
    };
    return kind;
}
