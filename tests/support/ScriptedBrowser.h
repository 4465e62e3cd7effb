#pragma once

#include "browser/core/BrowserSession.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

// One document of a scripted browser window.
struct ScriptedPage {
    QMap<QString, QString> Fields; // element name → value
    bool FieldsInForm = true;      // false: no form holds the fields, sending them fails
    QString Text;                  // the page's text
    QString Origin;                // the site shown; empty: the site of the address opened

    // How the wait for the page ends. With the event loop running for LoadMs (WhileLoading runs
    // from it first) the page comes; a page that never comes keeps the wait to its limit.
    bool Loads = true;       // false: the marks never come, the DOM content does
    bool HasDocument = true; // false: not even the DOM content loads, and the page cannot be read
    BrowserFailure WaitFails = BrowserFailure::None;
    int LoadMs = 0;
    std::function<void()> WhileLoading;
};

// A window that the flows drive: it opens at its login page; sending the login form leads to the
// page after it. What the flows did is counted over every session opened on it.
struct ScriptedWindow {
    ScriptedPage Login;
    ScriptedPage AfterLogin;
    BrowserFailure OpenFails = BrowserFailure::None;

    QStringList OpenedUrls;
    QStringList Writes; // "name=value", in order
    int Submits = 0;
    int Cancels = 0;

    // The last value written into the field of that name; null when none was.
    QString Written(const QString& name) const;
};

// Hands out the queued windows, one per Create and in order; with none left it has no browser,
// or, when UnusableReason is set, one that is found but cannot be driven.
// A window queued again is a second visit to the same site: it starts at its login page.
class ScriptedBrowser : public BrowserFactory {
public:
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override {
        return UnusableReason.isEmpty() ? QStringLiteral("ブラウザが見つかりません。") : UnusableReason;
    }
    bool BrowserFound() const override { return !UnusableReason.isEmpty(); }

    // Queues a new window whose login page holds the fields.
    std::shared_ptr<ScriptedWindow> AddWindow(QMap<QString, QString> loginFields = {});

    std::deque<std::shared_ptr<ScriptedWindow>> Windows;
    int Creates = 0;
    QString UnusableReason;
};
