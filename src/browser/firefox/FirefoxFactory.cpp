#include "browser/firefox/FirefoxFactory.h"

#include "browser/firefox/FirefoxDownloadWatch.h"
#include "browser/firefox/FirefoxSession.h"
#include "browser/firefox/FirefoxSessionStart.h"
#include "browser/launch/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {

QString ResolveProgram(const QString& path) {
    if (path.contains(QLatin1Char('/')))
        return QFileInfo(path).isExecutable() ? QFileInfo(path).absoluteFilePath() : QString();
    return QStandardPaths::findExecutable(path);
}

} // namespace

FirefoxFactory::FirefoxFactory(FirefoxOptions options) : Config(std::move(options)) {}

FirefoxFactory::~FirefoxFactory() = default;

qint64 FirefoxFactory::ProfileHolder(const QString& profileFolder) {
    return ProfileLock::FirefoxHolder(profileFolder);
}

QString FirefoxFactory::ProfileInUseMessage(const QString& profileFolder, qint64 pid) {
    return QStringLiteral(
               "このプログラム用の Firefox（プロセス番号 %1）が、ペルキオンからは操作できない状態で"
               "開いたままです（ペルキオンのブラウザ管理のプロセスが異常終了したときなど）。\r\n"
               "その Firefox のウィンドウをすべて閉じてから、もう一度実行して下さい。\r\n"
               "（プロファイルのフォルダー：%2）")
        .arg(pid)
        .arg(QDir::toNativeSeparators(profileFolder));
}

KeeperAttach::Target FirefoxFactory::KeeperTarget(const QString& program) const {
    return {KeeperMode::Browser::Firefox, Config.KeeperProgram,  program,
            Config.ProfileFolder,         Config.ExtraArguments, Config.LaunchTimeoutMs};
}

std::unique_ptr<BrowserSession> FirefoxFactory::Create() {
    ErrorText.clear();
    const QString program = ResolveProgram(Config.BrowserPath);
    if (program.isEmpty())
        return Fail(QStringLiteral("Firefox が見つかりません（%1）。").arg(Config.BrowserPath));
    if (!PrepareProfileFolder())
        return nullptr;
    // A Firefox left without its keeper holds the one session, which no one can take up again.
    const auto heldWithoutKeeper = [this] {
        const qint64 holder = ProfileHolder(Config.ProfileFolder);
        return holder ? ProfileInUseMessage(Config.ProfileFolder, holder) : QString();
    };
    KeeperLink link;
    if (!Keeper.Attach(KeeperTarget(program), heldWithoutKeeper, &link, &ErrorText))
        return nullptr;
    const bool fresh = link.Fresh;
    const std::shared_ptr<BidiConnection> connection =
        Subscribed(link, FirefoxSessionStart::FollowedEvents());
    if (!connection)
        return nullptr;
    FirefoxSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    // The blank window a Firefox just started opens with goes to the first session.
    if (fresh) {
        const BidiReply tree = connection->Call(QStringLiteral("browsingContext.getTree"),
                                                {{QStringLiteral("maxDepth"), 0}}, Config.CommandTimeoutMs);
        if (!tree.Ok)
            return Fail(tree.Error);
        const QJsonArray contexts = tree.Result.value(QStringLiteral("contexts")).toArray();
        if (!contexts.isEmpty())
            options.FirstWindow = contexts.at(0).toObject().value(QStringLiteral("context")).toString();
    }
    return std::make_unique<FirefoxSession>(connection, options);
}

std::shared_ptr<BidiConnection> FirefoxFactory::Subscribed(KeeperLink& link, const QJsonArray& events) {
    auto connection = std::make_shared<BidiConnection>(std::move(link.Channel));
    const BidiReply subscribed = connection->Call(
        QStringLiteral("session.subscribe"), {{QStringLiteral("events"), events}}, Config.CommandTimeoutMs);
    if (!subscribed.Ok) {
        ErrorText = subscribed.Error;
        return nullptr;
    }
    return connection;
}

std::unique_ptr<DownloadWatch> FirefoxFactory::WatchDownloads(const QString& folder,
                                                              DownloadHandler onFinished) {
    ErrorText.clear();
    KeeperLink link;
    if (!KeeperAttach::Reach(KeeperTarget(QString()), &link, &ErrorText))
        return nullptr;
    return FirefoxDownloadWatch::Start(std::make_shared<BidiConnection>(std::move(link.Channel)), folder,
                                       std::move(onFinished), Config.CommandTimeoutMs, &ErrorText);
}

std::unique_ptr<BrowserSession> FirefoxFactory::Fail(const QString& error) {
    ErrorText = error;
    return nullptr;
}

bool FirefoxFactory::PrepareProfileFolder() {
    if (Config.ProfileFolder.isEmpty()) {
        ErrorText = QStringLiteral("Firefox のプロファイルフォルダが設定されていません。");
        return false;
    }
    Config.ProfileFolder = QDir(Config.ProfileFolder).absolutePath();
    if (!QDir().mkpath(Config.ProfileFolder) ||
        ::chmod(QFile::encodeName(Config.ProfileFolder).constData(), S_IRWXU) != 0) {
        ErrorText =
            QStringLiteral("Firefox のプロファイルフォルダ %1 を用意できません。").arg(Config.ProfileFolder);
        return false;
    }
    return true;
}
