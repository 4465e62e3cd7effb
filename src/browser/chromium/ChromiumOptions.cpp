/*
 * Turns the user's settings into browser options on the program's own profile.
 */
#include "browser/chromium/ChromiumOptions.h"

#include "program/Settings.h"

#include <QDir>
#include <algorithm>

ChromiumOptions ChromiumOptions::ForProgram(const Settings& settings, const QString& programFolder) {
    ChromiumOptions options;
    options.BrowserPath = settings.BrowserPath;
    options.ProfileFolder = QDir(programFolder).filePath(QStringLiteral("browser-profile"));
    // A page limit of 120000 gives 150000; 45000 gives 75000, so 90000 stays.
    options.CommandTimeoutMs = std::max(options.CommandTimeoutMs, settings.PageTimeoutMs + 30000);
    return options;
}
