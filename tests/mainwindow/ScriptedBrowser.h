#pragma once

#include "platform/browser/BrowserSession.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// What one scripted browser window holds and what was done to it.
struct ScriptedPage {
    QMap<QString, QString> Fields; // element name → value
    bool Loads = true;             // false: the fields never come, the wait runs to its limit
    bool HasDocument = true;
    bool Opens = true;
    // The site shown once loaded; empty: the site of the address opened.
    QString Origin;
    // A failure that ends the wait for the page.
    BrowserFailure WaitFails = BrowserFailure::None;
    int LoadMs = 0;                     // how long the load takes, with the event loop running
    std::function<void()> WhileLoading; // runs from the event loop during the wait

    QString OpenedUrl;
    QStringList Writes; // "name=value", in order
    bool Cancelled = false;
    bool LoadWaitEnded = false;
};

// Hands out one window per Create from Pages, in order; when none is left it has no browser.
class ScriptedBrowser : public BrowserFactory {
public:
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return QStringLiteral("no browser in this test"); }

    std::shared_ptr<ScriptedPage> AddPage(QMap<QString, QString> fields = {});

    std::deque<std::shared_ptr<ScriptedPage>> Pages;
    std::vector<std::shared_ptr<ScriptedPage>> Created;
    int Creates = 0;
};
