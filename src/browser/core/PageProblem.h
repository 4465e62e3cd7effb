#pragma once

#include "browser/core/BrowserSession.h"

#include <QString>

struct LoginForm;

// Why a flow on a service's login page stopped, with the sentences that tell the user what
// happened and what to do. Never holds a value written into the page.
struct PageProblem {
    enum class Kind {
        NotLoaded,      // the page did not come within the time limit
        PageFailed,     // the page could not be opened
        FieldsNotFound, // the page came, but without the login fields
        OtherSite,      // the page moved to another site: nothing was filled or sent
        WindowClosed,
        BrowserEnded,
        BrowserFailed, // a command or a script failed
        Blocked,       // a request to a site outside the login's was stopped
        ForeignForm,   // the login form sends to a site outside the login's
    };

    Kind What = Kind::BrowserFailed;
    QString Message;

    static PageProblem NotLoaded(int timeoutMs);
    static PageProblem FieldsNotFound(const LoginForm& form);
    // The fields are there, but no form holds them.
    static PageProblem NoForm(const LoginForm& form);
    static PageProblem OtherSite(const QString& pageUrl, const QString& shownOrigin);
    static PageProblem Blocked(const QString& origin);
    // A form that would send the login elsewhere: nothing was filled in or sent.
    static PageProblem ForeignForm(const QString& origin);
    // The session's last failure; not for Cancelled.
    static PageProblem FromSession(const BrowserSession& session, const LoginForm& form);
    // A wait for the login fields that ended at its limit: the page moved away, never loaded,
    // or came without the fields.
    static PageProblem AtLimit(const BrowserSession& session, const PageSeen& seen, const LoginForm& form,
                               int timeoutMs);
};
