/*
 * Starts real browsers on profiles in a temporary folder and makes sure that they end with the
 * test. Factories are created on demand and owned here; the process ids they report, those named
 * by a keeper and those handed in by a test gather in StartedPids. EndBrowsers adds the holders of
 * profile locks, signals them all and waits for their process groups. It runs from the destructor
 * body, so the profile folder is still there while the processes end.
 */
#include "support/ChromiumTestFixture.h"

#include "browser/chromium/BrowserLocator.h"
#include "browser/keeper/KeeperClient.h"
#include "support/CliTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>
#include <csignal>
#include <optional>
#include <unistd.h>

// An empty text means that a browser was found; otherwise the text is the message to show.
QString ChromiumBrowsers::Missing() const {
    if (!BrowserLocator::Find(QString()).isEmpty())
        return QString();
    return QStringLiteral("No Chromium-family browser (%1) on PATH; install Debian's chromium package to run "
                          "the browser tests.")
        .arg(BrowserLocator::KnownBrowserNames().join(QStringLiteral(", ")));
}

BrowserOptions ChromiumBrowsers::HeadlessOptions(const QString& profileName) const {
    BrowserOptions options;
    options.ProfileFolder = ProfileFolder(profileName);
    options.ExtraArguments = {QStringLiteral("--headless=new"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--disable-quic"),
                              QStringLiteral("--disable-extensions")};
    // The tests' pages may open windows without a click, as a page the user clicked could: the
    // login's guard must hold either way.
    options.ExtraArguments << QStringLiteral("--disable-popup-blocking");
    options.KeeperProgram = CliTool::ProgramPath();
    options.CommandTimeoutMs = 10000;
    options.LaunchTimeoutMs = 15000;
    return options;
}

// Profiles must lie directly in Root, because EndBrowsers looks for locks only one level down.
QString ChromiumBrowsers::ProfileFolder(const QString& profileName) const {
    return Root.filePath(profileName);
}

// The list holds pointers, so the reference stays valid while the list grows. It ends with
// DropFactory or EndBrowsers.
ChromiumFactory& ChromiumBrowsers::NewFactory(const BrowserOptions& options) {
    Factories.push_back(std::make_unique<ChromiumFactory>(options));
    return *Factories.back();
}

void ChromiumBrowsers::DropFactory(ChromiumFactory& factory) {
    for (auto it = Factories.begin(); it != Factories.end(); ++it) {
        if (it->get() != &factory)
            continue;
        // The ids have to be copied before the factory goes, or EndBrowsers could not find its
        // processes through the list.
        for (qint64 pid : factory.LaunchedProcessIds() + factory.KeeperProcessIds())
            StartedPids.insert(pid);
        // The next call of Factory then makes a new one on the main profile instead of using a
        // destroyed object.
        if (MainFactory == &factory)
            MainFactory = nullptr;
        // Destroys the factory and invalidates the iterator, so the loop must not go on.
        Factories.erase(it);
        return;
    }
}

ChromiumFactory& ChromiumBrowsers::Factory() {
    if (!MainFactory)
        MainFactory = &NewFactory(HeadlessOptions());
    return *MainFactory;
}

bool ChromiumBrowsers::ContentLoaded(BrowserSession& session) {
    const std::optional<PageSeen> seen = session.WaitForPage({}, LoadLimitMs);
    return seen && seen->Found;
}

std::unique_ptr<DevToolsConnection> ChromiumBrowsers::Connect(const QString& profileName) {
    const Expected<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(ProfileFolder(profileName));
    if (!endpoint)
        return nullptr;
    Expected<KeeperLink, KeeperUnreached> link = KeeperClient::Connect(*endpoint, 3000);
    if (!link)
        return nullptr;
    // The link may lead to processes that no factory of this object started, so they are noted
    // here as well.
    StartedPids.insert(link->KeeperPid);
    StartedPids.insert(link->BrowserPid);
    return std::make_unique<DevToolsConnection>(std::move(link->Channel));
}

// Counts through a new connection each time. The result is -1 when there is no connection or the
// call fails, which keeps a failure apart from a browser with no pages.
int ChromiumBrowsers::PageCount() {
    const std::unique_ptr<DevToolsConnection> connection = Connect();
    if (!connection)
        return -1;
    const DevToolsReply reply = connection->Call(QStringLiteral("Target.getTargets"), {}, QString(), 3000);
    int pages = 0;
    for (const QJsonValue& target : reply.Result.value(QStringLiteral("targetInfos")).toArray()) {
        // The list of targets can also hold workers and other kinds, which are not windows.
        if (target.toObject().value(QStringLiteral("type")).toString() == u"page")
            ++pages;
    }
    return reply.Ok ? pages : -1;
}

std::optional<int> ChromiumBrowsers::WindowCount() {
    return PageCount();
}

namespace {

// State and process group of a process, from /proc; nullopt when it is gone.
struct ProcessState {
    char State;
    qint64 Group;
};

std::optional<ProcessState> ReadProcessState(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name in brackets may itself hold spaces and brackets, so the split starts behind the
    // last one. From "12 (a b) S 1 12" the fields are S, 1 and 12: state, parent and group.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // A process that ends between opening and reading leaves nothing to read, which counts as
    // gone.
    if (fields.size() < 3)
        return std::nullopt;
    return ProcessState{fields.at(0).at(0), fields.at(2).toLongLong()};
}

// Not our children, so nobody here reaps them: an ended process may linger as a zombie.
bool IsAlive(const std::optional<ProcessState>& state) {
    return state && state->State != 'Z';
}

// Signalling the group with 0 would also succeed when only zombies are left in it; reading the
// states leaves those out.
bool GroupIsAlive(qint64 group) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const std::optional<ProcessState> state = ReadProcessState(entry);
        if (IsAlive(state) && state->Group == group)
            return true;
    }
    return false;
}

} // namespace

bool ChromiumBrowsers::IsRunning(qint64 pid) {
    return pid > 0 && IsAlive(ReadProcessState(QString::number(pid)));
}

void ChromiumBrowsers::EndBrowsers() {
    // Only the factories know these ids, so they are collected before the list is cleared.
    for (const auto& factory : Factories) {
        for (qint64 pid : factory->LaunchedProcessIds() + factory->KeeperProcessIds())
            StartedPids.insert(pid);
    }
    Factories.clear();
    MainFactory = nullptr;
    // Also whatever holds one of our profiles, should a start have escaped the list.
    for (const QFileInfo& profile : QDir(Root.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Chromium's lock is a link whose target ends in the host name, a dash and the process id.
        // The host name may hold dashes too, so the part after the last one is taken: my-host-4321
        // gives 4321. Without a lock the id becomes 0 and is skipped below.
        const QString lock = QFileInfo(profile.filePath() + QStringLiteral("/SingletonLock")).symLinkTarget();
        const qint64 pid = lock.section(u'-', -1).toLongLong();
        // An old lock may name an id that now belongs to another process, so it counts only if its
        // command line names this profile.
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid > 0 && commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().contains(profile.filePath().toUtf8()))
            StartedPids.insert(pid);
    }
    // A keeper runs in a session and process group of its own with its browser; the browser's
    // helpers write into the profile until they end too, so the whole group is waited for.
    std::set<qint64> groups;
    for (qint64 pid : StartedPids) {
        // Read before the signal, since the group can no longer be looked up once the process is
        // gone.
        const std::optional<ProcessState> state = ReadProcessState(QString::number(pid));
        // The group is later signalled by its negative number. For 1 that would reach every
        // process we may signal, and for our own group the test program itself.
        if (IsAlive(state) && state->Group > 1 && state->Group != ::getpgrp())
            groups.insert(state->Group);
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    for (qint64 group : groups) {
        QElapsedTimer waited;
        waited.start();
        // Each group gets up to five seconds to end by itself after the SIGTERM; what is left of
        // it is then killed as a whole.
        while (GroupIsAlive(group) && waited.elapsed() < 5000)
            QThread::msleep(20);
        if (GroupIsAlive(group))
            ::kill(static_cast<pid_t>(-group), SIGKILL);
    }
    // EndBrowsers runs again from the destructor, and by then an old id could belong to an
    // unrelated process.
    StartedPids.clear();
}
