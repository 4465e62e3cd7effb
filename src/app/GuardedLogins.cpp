#include "app/GuardedLogins.h"

#include "browser/core/BrowserSession.h"
#include "browser/core/PageProblem.h"

#include <utility>

GuardedLogins::GuardedLogins(std::chrono::milliseconds limit) : Limit(limit) {
    // The sessions follow their pages through the browser's events by themselves; this only looks
    // at what they have seen.
    Watch.setInterval(250);
    QObject::connect(&Watch, &QTimer::timeout, [this] { Check(); });
}

GuardedLogins::~GuardedLogins() {
    Watch.stop();
    std::vector<Kept> all = std::exchange(Windows, {});
    for (Kept& kept : all)
        kept.Session->EndGuard();
}

void GuardedLogins::Keep(std::unique_ptr<BrowserSession> session) {
    const int loaded = session->DocumentsLoaded();
    Windows.push_back({std::move(session), loaded, false, std::chrono::steady_clock::now() + Limit});
    Watch.start();
}

void GuardedLogins::Check() {
    QStringList notices;
    std::vector<Kept> ending;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = Windows.begin(); it != Windows.end();) {
        BrowserSession& session = *it->Session;
        const QString blocked = session.BlockedSite();
        if (!blocked.isEmpty() && !it->Told) {
            it->Told = true;
            notices << PageProblem::Blocked(blocked).Message;
        }
        // A page that was stopped did not load: the next document counts only once it has.
        if (session.DocumentsLoaded() <= it->LoadedWhenFilled && now < it->Until) {
            ++it;
            continue;
        }
        ending.push_back(std::move(*it));
        it = Windows.erase(it);
    }
    if (Windows.empty())
        Watch.stop();
    // Ended once out of the list: ending a guard may wait for a caught window to close, and the
    // events that come meanwhile may check again or keep another window.
    for (Kept& kept : ending)
        kept.Session->EndGuard();
    // Told after the bookkeeping: a message box runs an event loop of its own.
    for (const QString& notice : notices) {
        if (Tell)
            Tell(notice);
    }
}
