#pragma once

#include "app/GuardedLogins.h"
#include "browser/core/PageProblem.h"

#include <QString>
#include <list>

class BrowserFactory;
class BrowserSession;
class Keyring;
class QEventLoop;
class Settings;
struct LoginForm;
class StoreDb;
struct StoredLogin;

// Opens a service's login page in a browser window of its own and fills in the stored
// login ID and password as soon as the page shows its login fields; the form is left for the
// user to send. Values go only to the configured page's site: a form that would send them
// elsewhere gets nothing, and from the filling until the user's login has been answered (at most
// ten minutes) the browser fails every request of that window to a site that is neither the
// page's nor one of [Login_x] FormOrigins. The waits keep the event loop running, so a second
// launch can start (and finish) while the first one waits.
class SiteLauncher {
public:
    enum class Outcome {
        Filled,          // the page is open and its login fields hold the stored values
        UnknownService,  // no login form for the key; nothing was opened
        NoBrowser,       // no browser was found; the page still has to be shown
        BrowserUnusable, // a browser was found but could not be driven, Detail says why; the page
                         // still has to be shown
        Stopped,         // the page did not let the fields be filled; its window stays, Problem says why
        Cancelled,
        StoreFailed,
    };
    struct Result {
        Result(Outcome kind = Outcome::Filled, QString pageUrl = QString(), QString message = QString(),
               PageProblem problem = {})
            : Kind(kind), PageUrl(std::move(pageUrl)), Message(std::move(message)),
              Problem(std::move(problem)) {}
        Outcome Kind;
        QString PageUrl;
        QString Message; // never holds a login value
        PageProblem Problem;
        // Why the password could not be read from the keyring, so that only the ID was filled.
        QString PasswordProblem;
    };

    SiteLauncher(StoreDb& store, const Settings& settings, BrowserFactory& browsers, Keyring& keyring);
    ~SiteLauncher();
    SiteLauncher(const SiteLauncher&) = delete;
    SiteLauncher& operator=(const SiteLauncher&) = delete;

    Result Launch(const QString& afId);
    // Ends every launch that still waits; their windows stay as they are.
    void CancelAll();
    int Waiting() const { return static_cast<int>(Active.size()); }
    // Where a stop of the guard of a filled window is told, after Launch has returned.
    void SetBlockedNotice(GuardedLogins::Notice notice) { Guarded.SetNotice(std::move(notice)); }
    int Guarding() const { return Guarded.Count(); }

private:
    struct ActiveLaunch {
        BrowserSession* Session = nullptr;
        QEventLoop* Pause = nullptr;
        bool Cancelled = false;
    };

    Result OpenAndFill(ActiveLaunch& launch, const LoginForm& form, const StoredLogin& credentials);
    Result Drive(BrowserSession& session, ActiveLaunch& launch, const LoginForm& form,
                 const StoredLogin& credentials);
    Result Stop(BrowserSession& session, const ActiveLaunch& launch, const LoginForm& form);
    bool Settle(ActiveLaunch& launch);

    StoreDb& Store;
    const Settings& AppSettings;
    BrowserFactory& Browsers;
    Keyring& Secrets;
    std::list<ActiveLaunch*> Active;
    GuardedLogins Guarded;
};
