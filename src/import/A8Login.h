#pragma once

#include "platform/Settings.h"

#include <QPointer>
#include <QString>
#include <functional>

class BrowserFactory;
class BrowserSession;
class QEventLoop;

// Logs in to A8 in a browser window and reads the report date from the page that follows.
// The browser window stays open afterwards, so that the user can download the report there.
class A8Login {
public:
    enum class Outcome {
        NoBrowser,      // no browser could be started
        BrowserFailed,  // a browser call failed or a page did not load in time
        Cancelled,      // Cancel() was called: the window that waits is closing
        NoReportDate,   // the page after the login lacks the label
        UnreadableDate, // the label is there, but what follows is no date
        DateFound,
    };

    struct Result {
        Outcome Kind = Outcome::BrowserFailed;
        QString Excerpt;    // the label and the text after it, when found
        QString ReportDate; // yyyy/mm/dd, when found
        QString DateText;   // what stood after the label
        QString Error;      // why the browser could not be started or failed
    };

    using Status = std::function<void(const QString& text)>;

    // The form gives the login page and the names of its two fields.
    // pauseMs: the wait after each page load (Settings::PageSettleMs).
    A8Login(BrowserFactory& factory, LoginForm form, int pageTimeoutMs, int pauseMs);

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
    bool Wait(bool callsFailed);

    BrowserFactory& Factory;
    LoginForm Form;
    int PageTimeoutMs;
    int PauseMs;
    BrowserSession* Session = nullptr;
    QPointer<QEventLoop> PauseLoop;
    bool Running = false;
    bool Cancelled = false;
};
