#pragma once

#include <QString>
#include <optional>

class Settings;

// Where the browser's downloads end: the user's download folder, under the name the site gave,
// never over a file that is there ("report (1).csv", "report (2).csv", …).
namespace DownloadDelivery {

struct Folder {
    QString Path;
    bool IsDefault = false; // the desktop's own download folder, not one the settings name
};

// The folder the settings name ([Browser] DownloadFolder), else the desktop's download folder.
Folder UserFolder(const Settings& settings);
// Makes a missing default folder; a folder the settings name must exist. The reason when it cannot
// be used.
std::optional<QString> Prepare(const Folder& folder);
// The name in the folder that no file has yet: the suggested name, else with " (n)" before its suffix.
// A suggested name is reduced to its last part, so that a site cannot name another folder.
QString FreeName(const QString& folder, const QString& suggestedName);
struct Delivered {
    QString Path;                   // where the file is now
    std::optional<QString> Message; // why it could not be put there
};
// Moves a finished download into the folder under a free name.
Delivered Deliver(const QString& downloadedFile, const QString& suggestedName, const QString& folder);

} // namespace DownloadDelivery
