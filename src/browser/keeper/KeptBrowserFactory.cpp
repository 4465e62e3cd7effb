/*
 * Opens a session or a download watch on the connection of the profile's keeper. Create finds the
 * program, prepares the profile folder, attaches and makes the session, in that order, and stops
 * at the first step that fails. Both entry points clear ErrorText first; on failure they leave the
 * message there and return null.
 */
#include "browser/keeper/KeptBrowserFactory.h"

#include "browser/BrowserKind.h"

KeptBrowserFactory::KeptBrowserFactory(const BrowserKind& kind, BrowserOptions options)
    : Config(std::move(options)), Kind(kind) {}

KeeperAttach::Target KeptBrowserFactory::Target(const QString& program) const {
    return {&Kind,
            Config.KeeperProgram,
            program,
            Config.ProfileFolder,
            Config.ExtraArguments,
            Config.LaunchTimeoutMs};
}

std::unique_ptr<BrowserSession> KeptBrowserFactory::Create() {
    ErrorText.clear();
    const Expected<QString> program = FindProgram();
    if (!program) {
        ErrorText = program.Message();
        return nullptr;
    }
    if (const std::optional<QString> unprepared = PrepareProfileFolder()) {
        ErrorText = *unprepared;
        return nullptr;
    }
    // An earlier version's browser, started with a TCP port that anyone on the machine can use,
    // or a Firefox left without its keeper, which holds the one session no one can take up again.
    const auto heldWithoutKeeper = [this] {
        // A holder of 0 gives an empty string, which means no obstacle; another process id gives
        // the kind's own words for the refusal.
        const qint64 holder = Kind.ProfileHolder(Config.ProfileFolder);
        return holder ? ProfileInUse(holder) : QString();
    };
    Expected<KeeperLink> link = Keeper.Attach(Target(*program), heldWithoutKeeper);
    // The link's error is carried over into the session's type, so the one check below covers both
    // failures.
    Expected<std::unique_ptr<BrowserSession>> session =
        link ? NewSession(link.Take()) : Expected<std::unique_ptr<BrowserSession>>(link.Error());
    if (!session) {
        ErrorText = session.Message();
        return nullptr;
    }
    return session.Take();
}

std::unique_ptr<DownloadWatch> KeptBrowserFactory::WatchDownloads(const QString& folder,
                                                                  DownloadHandler onFinished) {
    ErrorText.clear();
    // The target's program stays empty because a watch starts no browser.
    Expected<KeeperLink> link = KeeperAttach::Reach(Target(QString()));
    Expected<std::unique_ptr<DownloadWatch>> watch =
        link ? NewWatch(link.Take(), folder, std::move(onFinished))
             : Expected<std::unique_ptr<DownloadWatch>>(link.Error());
    if (!watch) {
        ErrorText = watch.Message();
        return nullptr;
    }
    return watch.Take();
}
