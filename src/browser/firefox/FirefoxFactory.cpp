/*
 * Supplies the Firefox steps of KeptBrowserFactory: finding the executable, preparing the profile
 * folder and turning a keeper link into a session or a download watch. NewSession and NewWatch
 * each move the link's channel into a new BidiConnection, and events are subscribed to before
 * anything is handed out. Failures come back as messages for the user.
 */
#include "browser/firefox/FirefoxFactory.h"

#include "browser/firefox/BidiConnection.h"
#include "browser/firefox/FirefoxDownloadWatch.h"
#include "browser/firefox/FirefoxKind.h"
#include "browser/firefox/FirefoxSession.h"
#include "browser/firefox/FirefoxSessionStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <sys/stat.h>

FirefoxFactory::FirefoxFactory(BrowserOptions options)
    : KeptBrowserFactory(FirefoxKind(), std::move(options)) {}

FirefoxFactory::~FirefoxFactory() = default;

QString FirefoxFactory::ProfileInUseMessage(const QString& profileFolder, qint64 pid) {
    // The process number goes in before the folder, so a percent sign in the path is not taken for
    // a place marker.
    return QStringLiteral(
               "このプログラム用の Firefox（プロセス番号 %1）が、ペルキオンからは操作できない状態で"
               "開いたままです（ペルキオンのブラウザ管理のプロセスが異常終了したときなど）。\r\n"
               "その Firefox のウィンドウをすべて閉じてから、もう一度実行して下さい。\r\n"
               "（プロファイルのフォルダー：%2）")
        .arg(pid)
        .arg(QDir::toNativeSeparators(profileFolder));
}

Expected<QString> FirefoxFactory::FindProgram() const {
    const QString& path = Config.BrowserPath;
    // A value with a slash is checked as a file, a relative one from the current directory; a bare
    // name such as firefox-esr is searched for on PATH. Either way an empty result means not
    // found.
    const QString program =
        path.contains(QLatin1Char('/'))
            ? (QFileInfo(path).isExecutable() ? QFileInfo(path).absoluteFilePath() : QString())
            : QStandardPaths::findExecutable(path);
    if (program.isEmpty())
        return Failed(QStringLiteral("Firefox が見つかりません（%1）。").arg(path));
    return program;
}

std::optional<QString> FirefoxFactory::PrepareProfileFolder() {
    if (Config.ProfileFolder.isEmpty())
        return QStringLiteral("Firefox のプロファイルフォルダが設定されていません。");
    // The absolute path is stored back, so that later uses do not depend on the current directory.
    // The check for empty must come first, as QDir takes an empty path for the current directory.
    Config.ProfileFolder = QDir(Config.ProfileFolder).absolutePath();
    // mkpath also succeeds on a folder that exists, so chmod brings an old folder to mode 0700 as
    // well.
    if (!QDir().mkpath(Config.ProfileFolder) ||
        ::chmod(QFile::encodeName(Config.ProfileFolder).constData(), S_IRWXU) != 0)
        return QStringLiteral("Firefox のプロファイルフォルダ %1 を用意できません。")
            .arg(Config.ProfileFolder);
    return std::nullopt;
}

Expected<std::unique_ptr<BrowserSession>> FirefoxFactory::NewSession(KeeperLink link) {
    auto connection = std::make_shared<BidiConnection>(std::move(link.Channel));
    const BidiReply subscribed = connection->Call(
        QStringLiteral("session.subscribe"),
        {{QStringLiteral("events"), FirefoxSessionStart::FollowedEvents()}}, Config.CommandTimeoutMs);
    if (!subscribed.Ok)
        return Failed(subscribed.Message);
    FirefoxSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    // The blank window a Firefox just started opens with goes to the first session.
    if (link.Fresh) {
        // maxDepth 0 asks for the top-level contexts without their children. If the list is empty,
        // FirstWindow stays empty and FirefoxSession::CreateWindow opens a window itself.
        const BidiReply tree = connection->Call(QStringLiteral("browsingContext.getTree"),
                                                {{QStringLiteral("maxDepth"), 0}}, Config.CommandTimeoutMs);
        if (!tree.Ok)
            return Failed(tree.Message);
        const QJsonArray contexts = tree.Result.value(QStringLiteral("contexts")).toArray();
        if (!contexts.isEmpty())
            options.FirstWindow = contexts.at(0).toObject().value(QStringLiteral("context")).toString();
    }
    return std::unique_ptr<BrowserSession>(std::make_unique<FirefoxSession>(connection, options));
}

Expected<std::unique_ptr<DownloadWatch>> FirefoxFactory::NewWatch(KeeperLink link, const QString& folder,
                                                                  DownloadHandler onFinished) {
    auto watch = FirefoxDownloadWatch::Start(std::make_shared<BidiConnection>(std::move(link.Channel)),
                                             folder, std::move(onFinished), Config.CommandTimeoutMs);
    if (!watch)
        return watch.Error();
    return std::unique_ptr<DownloadWatch>(watch.Take());
}
