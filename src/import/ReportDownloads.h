#pragma once

#include "browser/core/BrowserSession.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Settings;

// The downloads of the A8 login's browser while the import window is open: each finished file
// goes from a private folder of the program to the user's download folder under its own name,
// and is then handed on (a report or not; the window decides).
class ReportDownloads {
public:
    // The delivered path, or the reason a finished download could not be put there.
    using Delivered = std::function<void(const QString& path, const std::optional<QString>& problem)>;

    ReportDownloads(BrowserFactory& browsers, const Settings& settings, QString programFolder);
    ~ReportDownloads();

    // Starts watching the browser that runs now, once, when its kind of browser can tell; the
    // reason when it cannot.
    std::optional<QString> Start(Delivered onDelivered);
    void Stop();
    bool Watching() const { return static_cast<bool>(Watch); }

    // Where downloads wait until they are finished: owner-only, inside the program folder.
    static QString PrivateFolder(const QString& programFolder);

private:
    BrowserFactory& Browsers;
    const Settings& AppSettings;
    QString AppFolder;
    std::unique_ptr<DownloadWatch> Watch;
};
