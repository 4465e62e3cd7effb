/*
 * Resolves the configured browser, or else the first known name on PATH, to an executable. Locate
 * wraps Find and turns its empty result into a failure message.
 */
#include "browser/chromium/BrowserLocator.h"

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
        // A slash marks a path, checked as a file; "chromium" without one is searched on PATH.
        if (configured.contains(u'/')) {
            const QFileInfo file(configured);
            if (file.isFile() && file.isExecutable())
                return file.absoluteFilePath();
        } else if (const QString found = QStandardPaths::findExecutable(configured); !found.isEmpty()) {
            return found;
        }
    }
    // Also reached when the configured browser does not resolve, so a wrong setting falls back to
    // the known names.
    for (const QString& name : KnownBrowserNames()) {
        if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
            return found;
    }
    return QString();
}

Expected<QString> Locate(const QString& configuredBrowser) {
    const QString program = Find(configuredBrowser);
    // Both texts go into one arg call, so a "%2" inside the configured text is not replaced.
    if (program.isEmpty())
        return Failed(
            QStringLiteral("Chromium 系のブラウザが見つかりません（探したもの：%1、PATH 上の %2）。")
                .arg(configuredBrowser.isEmpty() ? QStringLiteral("Path（未設定）") : configuredBrowser,
                     KnownBrowserNames().join(QStringLiteral(", "))));
    return program;
}

} // namespace BrowserLocator
