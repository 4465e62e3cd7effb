/*
 * Finds the browser to run: the configured one when it leads to an executable, otherwise the first
 * known name found on PATH, or an empty string.
 */
#include "browser/launch/BrowserLocator.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace BrowserLocator {

QStringList KnownBrowserNames() {
    return {QStringLiteral("chromium"),       QStringLiteral("chromium-browser"),
            QStringLiteral("google-chrome"),  QStringLiteral("google-chrome-stable"),
            QStringLiteral("microsoft-edge"), QStringLiteral("brave-browser")};
}

QString Find(const QString& configuredBrowser) {
    const QString configured = configuredBrowser.trimmed();
    if (!configured.isEmpty()) {
        // A slash makes it a path, resolved against the current directory when relative; one that
        // is no executable file falls through to the known names.
        if (configured.contains(u'/')) {
            const QFileInfo file(configured);
            if (file.isFile() && file.isExecutable())
                return file.absoluteFilePath();
        } else if (const QString found = QStandardPaths::findExecutable(configured); !found.isEmpty()) {
            return found;
        }
    }
    for (const QString& name : KnownBrowserNames()) {
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace BrowserLocator
