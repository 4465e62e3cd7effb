/*
 * Ties the browser's download watch to the user's download folder. Start prepares both folders
 * before it asks for the watch, and each finished file then goes through DownloadDelivery and on
 * to the caller's callback with its path or the problem. Watch is the only state that changes:
 * while it is set, another Start does nothing.
 */
#include "import/ReportDownloads.h"

#include "program/DownloadDelivery.h"
#include "program/Settings.h"

#include <QDir>
#include <QFile>

ReportDownloads::ReportDownloads(BrowserFactory& browsers, const Settings& settings, QString programFolder)
    : Browsers(browsers), AppSettings(settings), AppFolder(std::move(programFolder)) {}

ReportDownloads::~ReportDownloads() = default;

QString ReportDownloads::PrivateFolder(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("browser-downloads"));
}

std::optional<QString> ReportDownloads::Start(Delivered onDelivered) {
    // A browser that cannot tell leaves the drop and the file chooser, as before.
    if (Watch || !Browsers.CanWatchDownloads())
        return std::nullopt;
    // A problem with the user's folder is returned before the private folder is made or a watch
    // begins.
    const DownloadDelivery::Folder userFolder = DownloadDelivery::UserFolder(AppSettings);
    if (const auto problem = DownloadDelivery::Prepare(userFolder))
        return problem;
    const QString privateFolder = PrivateFolder(AppFolder);
    if (!QDir().mkpath(privateFolder) ||
        !QFile::setPermissions(privateFolder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QStringLiteral("ダウンロード用の作業フォルダを作れません: %1").arg(privateFolder);
    // The callback holds copies of the folder and of onDelivered, because it runs after Start has
    // returned.
    Watch =
        Browsers.WatchDownloads(privateFolder, [userFolder, onDelivered](const FinishedDownload& download) {
            const DownloadDelivery::Delivered delivered =
                DownloadDelivery::Deliver(download.FilePath, download.SuggestedName, userFolder.Path);
            onDelivered(delivered.Path, delivered.Message);
        });
    if (!Watch)
        return QStringLiteral("ブラウザのダウンロードを受け取れません（%"
                              "1）。ファイルは【ファイルを選択…】で選んで下さい。")
            .arg(Browsers.Error());
    return std::nullopt;
}

void ReportDownloads::Stop() {
    // With Watch empty again, a later Start can begin a new watch.
    Watch.reset();
}
