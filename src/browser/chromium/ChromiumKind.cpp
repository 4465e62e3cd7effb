/*
 * Describes the Chromium family as one BrowserKind record: how to recognise its browsers, who
 * holds a profile, and how to make the kept browser, the factory and the headless one.
 * ChromiumPipeLaunch asks the same record for the profile's holder before it starts a browser.
 */
#include "browser/chromium/ChromiumKind.h"

#include "browser/chromium/BrowserLocator.h"
#include "browser/chromium/ChromiumFactory.h"
#include "browser/chromium/HeadlessChromium.h"
#include "browser/chromium/KeptChromium.h"
#include "browser/launch/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// "SingletonLock", a symbolic link to "<host>-<pid>".
qint64 SingletonLockHolder(const QString& profileFolder) {
    const QString target =
        QFile::symLinkTarget(QDir(profileFolder).filePath(QStringLiteral("SingletonLock")));
    if (target.isEmpty())
        return 0;
    // symLinkTarget gives an absolute path, with the folder put before the link's text; only the
    // last part is "<host>-<pid>".
    const QString link = QFileInfo(target).fileName();
    // A host name may hold dashes itself: "my-pc-4242" splits at the last one into "my-pc" and
    // 4242.
    const qsizetype dash = link.lastIndexOf(u'-');
    bool isNumber = false;
    const qint64 pid = link.mid(dash + 1).toLongLong(&isNumber);
    // A pid from another host means nothing here, so such a link counts as no holder, like a
    // malformed one.
    if (dash <= 0 || !isNumber || link.left(dash) != QSysInfo::machineHostName())
        return 0;
    // The link can outlast its browser, so the pid alone does not prove a holder.
    return ProfileLock::LiveOnProfile(pid, profileFolder);
}

} // namespace

const BrowserKind& ChromiumKind() {
    // Built on the first call and shared by reference afterwards.
    static const BrowserKind kind{
        .Name = QStringLiteral("chromium"),
        .Title = QStringLiteral("Chromium"),
        .NameWords = {QStringLiteral("chromium"), QStringLiteral("chrome"), QStringLiteral("msedge"),
                      QStringLiteral("microsoft-edge"), QStringLiteral("brave"), QStringLiteral("vivaldi")},
        .VersionPattern = QStringLiteral("^(Chromium|Google Chrome|Microsoft Edge|Brave Browser|Vivaldi)\\b"),
        .OnPath = BrowserLocator::KnownBrowserNames(),
        .ProfileName = QStringLiteral("browser-profile"),
        .Protocol = QStringLiteral("cdp"),
        .ProfileHolder = SingletonLockHolder,
        .Keep =
            [](const BrowserOptions& options) {
                return std::make_unique<KeptChromium>(options.BrowserPath, options.ProfileFolder,
                                                      options.ExtraArguments);
            },
        .Factory = [](const BrowserOptions& options) { return std::make_unique<ChromiumFactory>(options); },
        .Headless =
            [](BrowserOptions options, const QString& programFolder) {
                // Beside the window's profile, so that a browser the user has open is never touched.
                options.ProfileFolder = QDir(programFolder).filePath(QStringLiteral("browser-profile-fetch"));
                // The options came by value, so the changed profile folder stays out of the
                // caller's copy.
                return std::make_unique<HeadlessChromium>(options);
            },
    };
    return kind;
}
