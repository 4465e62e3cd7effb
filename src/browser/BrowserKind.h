#pragma once

#include "browser/core/BrowserOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class BrowserFactory;
class HeadlessBrowser;
class KeptBrowser;
class Settings;

// One kind of browser that the program drives, with everything that differs between the kinds.
// Each kind is one entry of BrowserKinds::All(), made in its own folder (chromium/ChromiumKind,
// firefox/FirefoxKind); code that must tell the kinds apart asks the entry and never names one.
//
// The login's network guard plugs in through the entry's sessions and relay: the sessions that
// Factory and Headless make implement PageFlowSession::StartGuard/StopGuard, and the relay of the
// browser that Keep makes removes what a gone client's guard set up.
struct BrowserKind {
    // Its word in perukion.ini ([Browser] Kind), on the keeper's command line and in test names:
    // "chromium", "firefox".
    QString Name;
    // As the user and the tests' names call it: "Chromium", "Firefox".
    QString Title;

    // Detection. Words of a program's file name that tell the kind ("firefox-esr").
    QStringList NameWords;
    // What the first line of the program's --version starts with, as a regular expression.
    QString VersionPattern;
    // The programs looked for on PATH, in order of preference.
    QStringList OnPath;

    // Options: the visible browser's profile folder in the program folder.
    QString ProfileName;
    // The program's options for this kind: the configured browser, the profile folder in the
    // program folder, and a command limit beyond the page limit.
    BrowserOptions ProgramOptions(const Settings& settings, const QString& programFolder) const;

    // The protocol its keeper's relay speaks to clients (the keeper's hello): "cdp", "bidi".
    QString Protocol;
    // A browser of this kind that holds the profile without a keeper: its process id, else 0.
    std::function<qint64(const QString& profileFolder)> ProfileHolder;
    // The browser a keeper starts and keeps, with the relay that shares its connection.
    std::function<std::unique_ptr<KeptBrowser>(const BrowserOptions& options)> Keep;
    // The factory of visible windows on the browser the keeper of options.ProfileFolder keeps.
    std::function<std::unique_ptr<BrowserFactory>(const BrowserOptions& options)> Factory;
    // A headless browser of one run (perukion-cli fetch), on a profile of that run's.
    std::function<std::unique_ptr<HeadlessBrowser>(const BrowserOptions& options,
                                                   const QString& programFolder)>
        Headless;
};

namespace BrowserKinds {

// Every kind, in the order the choice looks for them on PATH.
const QList<const BrowserKind*>& All();
// The kind of that word (any case, spaces around), or null.
const BrowserKind* Named(const QString& name);

} // namespace BrowserKinds
