#include "browser/chromium/ChromiumFactory.h"

#include "browser/chromium/BrowserLocator.h"
#include "browser/chromium/ChromiumDownloadWatch.h"
#include "browser/chromium/ChromiumKind.h"
#include "browser/chromium/ChromiumSession.h"
#include "browser/chromium/DevToolsConnection.h"
#include "browser/keeper/KeeperMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

ChromiumFactory::ChromiumFactory(BrowserOptions options)
    : KeptBrowserFactory(ChromiumKind(), std::move(options)) {}

ChromiumFactory::~ChromiumFactory() = default;

namespace {

// Whether the browser is one that a keeper of the program started: its parent runs the keeper's
// hidden mode. /proc shows another account's command lines too, so the owner is checked as well.
bool StartedByAKeeper(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qint64 parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(parent));
    return parent > 1 && QFileInfo(commandLine).ownerId() == ::geteuid() &&
           commandLine.open(QIODevice::ReadOnly) &&
           commandLine.readAll().split('\0').contains(QByteArray(KeeperMode::Flag));
}

} // namespace

QString ChromiumFactory::ProfileInUseMessage(const QString& profileFolder, qint64 pid) {
    // The program's own browser, kept for a run whose keeper this one cannot reach (started from
    // another desktop login): never a browser that others could drive.
    if (StartedByAKeeper(pid))
        return QStringLiteral("ペルキオン用のブラウザ（プロセス %1）は、別のログインで起動したペルキオンが"
                              "使っているため、ここからはIDとパスワードを入力できません。\r\n"
                              "そのブラウザのウィンドウをすべて閉じてから、もう一度実行してください。")
            .arg(pid);
    return QStringLiteral("ペルキオン用のブラウザのプロファイル（%1）を、ペルキオンからは操作できないブラウザ"
                          "（プロセス %2。以前の版のペルキオンが開いたものなど）が使っています。\r\n"
                          "そのブラウザは他のプログラムからも操作できるおそれがあるため、IDとパスワードは送り"
                          "ません。\r\n"
                          "そのブラウザのウィンドウをすべて閉じてから、もう一度実行してください。")
        .arg(QDir::toNativeSeparators(profileFolder))
        .arg(pid);
}

Expected<QString> ChromiumFactory::FindProgram() const {
    return BrowserLocator::Locate(Config.BrowserPath);
}

Expected<std::unique_ptr<DownloadWatch>> ChromiumFactory::NewWatch(KeeperLink link, const QString& folder,
                                                                   DownloadHandler onFinished) {
    auto watch = ChromiumDownloadWatch::Start(std::make_unique<DevToolsConnection>(std::move(link.Channel)),
                                              folder, std::move(onFinished), Config.CommandTimeoutMs);
    if (!watch)
        return watch.Error();
    return std::unique_ptr<DownloadWatch>(watch.Take());
}

std::optional<QString> ChromiumFactory::PrepareProfileFolder() {
    const QString unprepared = QStringLiteral("ブラウザのプロファイルフォルダ %1 を本人専用にできません。")
                                   .arg(Config.ProfileFolder);
    if (Config.ProfileFolder.isEmpty() || !QDir().mkpath(Config.ProfileFolder))
        return unprepared;
    if (!QFile::setPermissions(Config.ProfileFolder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return unprepared;
    // The program keeps the logins itself; a new profile is told not to offer to save them
    // again in the browser's own store.
    const QString preferences = QDir(Config.ProfileFolder).filePath(QStringLiteral("Default/Preferences"));
    if (!QFileInfo::exists(preferences) && QDir().mkpath(QFileInfo(preferences).path())) {
        QFile file(preferences);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                R"({"credentials_enable_service":false,"profile":{"password_manager_enabled":false}})");
    }
    return std::nullopt;
}

Expected<std::unique_ptr<BrowserSession>> ChromiumFactory::NewSession(KeeperLink link) {
    ChromiumSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    options.TakeFirstBlankPage = link.Fresh;
    options.FirstPageTimeoutMs = Config.FirstPageTimeoutMs;
    return std::unique_ptr<BrowserSession>(std::make_unique<ChromiumSession>(
        std::make_unique<DevToolsConnection>(std::move(link.Channel)), options));
}
