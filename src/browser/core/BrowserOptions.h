#pragma once

#include <QString>
#include <QStringList>

// How a factory or a keeper finds, starts and talks to a browser, whatever its kind.
struct BrowserOptions {
    // A path or a name on PATH; for a Chromium-family browser empty is the first one on PATH.
    QString BrowserPath;
    // Our own profile, never the user's; created with owner-only permissions.
    QString ProfileFolder;
    // The program whose hidden keeper mode starts and keeps the browser; empty: this program.
    QString KeeperProgram;
    // Added to the command line of a browser we start (tests: --headless and friends).
    QStringList ExtraArguments;
    // A page that is navigating may answer no command until it has loaded, so this must be
    // longer than a page load.
    int CommandTimeoutMs = 90000;
    // From the start of the keeper until the browser answers (Chromium over its pipe, Firefox
    // with its BiDi session made).
    int LaunchTimeoutMs = 30000;
    // How long a fresh Chromium-family browser may take to show its first blank page, which the
    // first session takes over instead of opening a second window.
    int FirstPageTimeoutMs = 3000;
};
