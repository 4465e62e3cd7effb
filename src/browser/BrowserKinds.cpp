/*
 * Holds the one list of browser kinds, looks a kind up by its word and derives its options from
 * the settings.
 */
#include "browser/BrowserKind.h"

#include "browser/chromium/ChromiumKind.h"
#include "browser/firefox/FirefoxKind.h"
#include "program/Settings.h"

#include <QDir>
#include <algorithm>

BrowserOptions BrowserKind::ProgramOptions(const Settings& settings, const QString& programFolder) const {
    BrowserOptions options;
    options.BrowserPath = settings.BrowserPath;
    options.ProfileFolder = QDir(programFolder).filePath(ProfileName);
    // The larger value wins: a PageTimeoutMs of 60000 gives at least 90000, so a command outlasts
    // the page limit by 30 seconds.
    options.CommandTimeoutMs = std::max(options.CommandTimeoutMs, settings.PageTimeoutMs + 30000);
    return options;
}

namespace BrowserKinds {

const QList<const BrowserKind*>& All() {
    static const QList<const BrowserKind*> kinds{&ChromiumKind(), &FirefoxKind()};
    return kinds;
}

const BrowserKind* Named(const QString& name) {
    const QString word = name.trimmed().toLower();
    for (const BrowserKind* kind : All()) {
        // Just the given word is lowered, so an entry's Name must be lower case to match.
        if (kind->Name == word)
            return kind;
    }
    return nullptr;
}

} // namespace BrowserKinds
