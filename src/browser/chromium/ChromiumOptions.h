#pragma once

#include <QString>
#include <QStringList>

class Settings;

// How ChromiumFactory finds, starts and talks to the browser.
struct ChromiumOptions {
    // A path or a name on PATH; empty: the first known Chromium-family browser on PATH.
    QString BrowserPath;
    // Our own profile, never the user's default one; created with owner-only permissions.
    QString ProfileFolder;
    // The program whose hidden keeper mode starts and keeps the browser; empty: this program.
    QString KeeperProgram;
    // Added to the command line of a browser we start (tests: --headless=new and friends).
    QStringList ExtraArguments;
    // A page that is navigating answers no command until it has loaded, so this must be longer
    // than a page load.
    int CommandTimeoutMs = 90000;
    // From the start of the keeper until the browser answers over its pipe.
    int LaunchTimeoutMs = 30000;
    // How long a fresh browser may take to show its first blank page, which the first session
    // takes over instead of opening a second window.
    int FirstPageTimeoutMs = 3000;

    // The program's options: the browser setting, the profile folder "browser-profile/" in the
    // program folder, and a command timeout beyond the page limit.
    static ChromiumOptions ForProgram(const Settings& settings, const QString& programFolder);
};
