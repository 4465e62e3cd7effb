#include "browser/chromium/ChromiumPipeLaunch.h"

#include "browser/chromium/ChromiumKind.h"
#include "browser/launch/BrowserTempFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The browser's own end of the pipe, as the protocol names the descriptors.
constexpr int BrowserReadsFd = 3;
constexpr int BrowserWritesFd = 4;

// What the browser puts after its temporary folder in its socket's path:
// "/org.chromium.Chromium.XXXXXX/SingletonSocket", with room for the family's longer names. A
// longer path would make it stop at its start; a long profile's browser starts inside it.
constexpr int SocketPathRoom = 48;

} // namespace

QStringList ChromiumPipeLaunch::Arguments(const QString& profileFolder, const QStringList& extraArguments) {
    QStringList arguments{QStringLiteral("--user-data-dir=") + profileFolder,
                          QStringLiteral("--remote-debugging-pipe"),
                          // A profile of our own would otherwise open its welcome pages first.
                          QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check")};
    // The browser refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << extraArguments;
    arguments << QStringLiteral("about:blank");
    return arguments;
}

Expected<std::unique_ptr<ChromiumPipeLaunch>> ChromiumPipeLaunch::Start(const QString& program,
                                                                        const QStringList& arguments,
                                                                        const QString& profileFolder) {
    const auto noPipe = [] {
        return Failed(QStringLiteral("ブラウザとの接続を用意できません（") +
                      QString::fromLocal8Bit(::strerror(errno)) + QStringLiteral("）。"));
    };
    int toBrowser[2];
    int fromBrowser[2];
    if (::pipe2(toBrowser, O_CLOEXEC) != 0)
        return noPipe();
    if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        const auto failure = noPipe();
        ::close(toBrowser[0]);
        ::close(toBrowser[1]);
        return failure;
    }
    const BrowserTempFolder::Given temp = BrowserTempFolder::Prepare(
        profileFolder, SocketPathRoom, ChromiumKind().ProfileHolder(profileFolder));
    auto child = ChildProcess::Start(
        program, arguments, {{{toBrowser[0], BrowserReadsFd}, {fromBrowser[1], BrowserWritesFd}}, -1},
        temp.Folder, temp.WorkingFolder);
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    if (!child) {
        ::close(toBrowser[1]);
        ::close(fromBrowser[0]);
        return child.Error();
    }
    return std::unique_ptr<ChromiumPipeLaunch>(
        new ChromiumPipeLaunch(child.Take(), std::make_unique<FdChannel>(fromBrowser[0], toBrowser[1])));
}

ChromiumPipeLaunch::ChromiumPipeLaunch(std::unique_ptr<ChildProcess> child, std::unique_ptr<FdChannel> pipe)
    : Child(std::move(child)), Pipe(std::move(pipe)) {
    connect(Child.get(), &ChildProcess::Ended, this, &ChromiumPipeLaunch::Ended);
}

ChromiumPipeLaunch::~ChromiumPipeLaunch() {
    Pipe.reset();
    // With its pipe closed the browser ends by itself within a second.
    Child->disconnect(this);
    Child->EndWithin(0, 5000);
}
