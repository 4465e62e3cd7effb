#pragma once

#include "browser/BrowserKind.h"

#include <QString>
#include <functional>
#include <optional>

// Which browser the program drives: its program and its kind (one of BrowserKinds::All()).
struct ChosenBrowser {
    QString Program; // an absolute path
    const BrowserKind* Kind = nullptr;
};

// The choice, in order: [Browser] Path (its kind from [Browser] Kind, else from the program's
// name, else from its --version; the first kind when none tells), then the desktop's default
// browser when it is of a known kind, then each kind's programs on PATH, kind by kind (the
// Chromium-family browsers, then firefox-esr and firefox).
// A [Browser] Kind without a usable path keeps only the browsers of that kind.
namespace BrowserChoice {

// What the choice asks of the system, so tests can stand in for it.
struct System {
    // The program's absolute path for a path or a name on PATH; empty when none is executable.
    std::function<QString(const QString&)> FindProgram;
    // What the program prints for --version, empty when it cannot be run.
    std::function<QString(const QString&)> VersionOf;
    // The desktop file's contents of the desktop's default web browser, empty when none is set.
    std::function<QString()> DefaultBrowserDesktopFile;
    static System Real();
};

// A kind's name ("chromium", "firefox"; any case, spaces around) or null.
const BrowserKind* KindSetting(const QString& text);
// From the program's file name ("firefox-esr", "chromium", "google-chrome-stable"…), or null.
const BrowserKind* KindOfName(const QString& program);
// From the first line of --version ("Mozilla Firefox 153.9.0esr", "Chromium 156.0…"), or null.
const BrowserKind* KindOfVersion(const QString& versionText);
// The program of a desktop file's Exec line in its [Desktop Entry] group, empty when none.
QString ExecProgram(const QString& desktopFile);

std::optional<ChosenBrowser> Choose(const QString& configuredPath, const QString& configuredKind,
                                    const System& system);
// Why Choose found none, in Japanese: it is shown to the user as it stands.
QString NoneFoundReason(const QString& configuredPath);

} // namespace BrowserChoice
