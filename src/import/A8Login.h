#pragma once

#include "browser/core/PageProblem.h"
#include "program/Settings.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class BrowserFactory;
class BrowserSession;
class QEventLoop;
namespace A8ReportDate {
struct Found;
}

// Logs in to A8 in a browser window and reads the report date from the page that follows.
// The login fields are filled as soon as they are on the page and only on the login page's own
// site; only the form that holds them is sent, and nothing at all when the page shows the date
// already (signed in before). From before the first value goes in until the login ends, the
// browser fails every request of the window to a site that is not the login's, and a form that
// would send elsewhere is refused. The browser window stays open afterwards, so that the user can
// download the report there.
class A8Login {
public:
    enum class Outcome {
        NoBrowser,      // no browser could be started
        Stopped,        // the pages did not let the login go on; Problem says why
        Cancelled,      // Cancel() was called: the window that waits is closing
        LoginRefused,   // after the form was sent, the login fields are still on the page
        NoReportDate,   // the page after the login lacks the label
        UnreadableDate, // the label is there, but what follows is no date
        UnlistedOrigin, // the label is on a site that is neither the login page's nor listed
        DateFound,
    };

    struct Result {
        Outcome Kind = Outcome::Stopped;
        QString Excerpt;     // the label and the text after it, when found
        QString ReportDate;  // yyyy/mm/dd, when found
        QString DateText;    // what stood after the label
        QString ShownOrigin; // the site of the page the label was on
        bool FormSent = false;
        QString Message; // why the browser could not be started or failed
        PageProblem Problem;
    };

    using Status = std::function<void(const QString& text)>;

    // The form gives the login page and the names of its two fields; the report date is read on
    // the login page's site or on one of reportOrigins (the service's console on a host of its own).
    // pauseMs: the wait after each page load (Settings::PageSettleMs); 0 waits on the pages alone.
    // formOrigins: the sites besides the login page's own that the login may talk to
    // ([Login_a8net] FormOrigins); every other request of the window fails while it runs.
    A8Login(BrowserFactory& factory, LoginForm form, int pageTimeoutMs, int pauseMs,
            QStringList reportOrigins = {}, QStringList formOrigins = {});

    // Tells the status texts as it goes; returns once the login has ended. Runs the caller's
    // event loop while it waits.
    Result Run(const QString& loginId, const QString& password, const Status& status);
    // Ends a running login at its next wait (or the wait it is in); safe to call at any time.
    void Cancel();
    bool IsRunning() const { return Running; }

    static QString ConnectingText();
    static QString OpeningText();

private:
    bool Pause();
    QStringList FieldNames() const;
    Result Stop(BrowserSession& session, Result result) const;
    Result DateOnPage(BrowserSession& session, const A8ReportDate::Found& found, Result result) const;
    bool ReportOriginAllowed(const QString& origin) const;

    BrowserFactory& Factory;
    LoginForm Form;
    int PageTimeoutMs;
    QStringList ReportOrigins;
    QStringList FormOrigins;
    int PauseMs;
    BrowserSession* Session = nullptr;
    QPointer<QEventLoop> PauseLoop;
    bool Running = false;
    bool Cancelled = false;
};
