#pragma once

#include "platform/browser/BrowserSession.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QEventLoop;

// A browser for flow tests: a login page whose form leads to a result page, with calls that
// can be made to fail and waits that can be made to hang until cancelled.
struct ScriptedSite {
    QStringList LoginFields{QStringLiteral("login"), QStringLiteral("passwd")};
    QString ResultText;
    bool OpenFails = false;
    bool SubmitFails = false;
    // 0: the first wait (login page), 1: the second (result page); -1: none hangs.
    int HangingWait = -1;

    // What the flow did.
    QStringList OpenedUrls;
    QMap<QString, QString> Values;
    int Submits = 0;
    int Sessions = 0;
    int Cancels = 0;
};

class ScriptedSession : public BrowserSession {
public:
    explicit ScriptedSession(ScriptedSite& site) : Site(site) {}

    bool OpenWindow(const QString& url) override;
    bool WaitForLoad(int timeoutMs) override;
    std::optional<int> CountByName(const QString& name) override;
    std::optional<QString> ValueByName(const QString& name) override;
    bool SetValueByName(const QString& name, const QString& value) override;
    bool SubmitFirstForm() override;
    std::optional<QString> PageText() override;
    void Cancel() override;
    QString LastError() const override { return Error; }

private:
    ScriptedSite& Site;
    bool OnResultPage = false;
    bool Cancelled = false;
    int Waits = 0;
    QString Error;
    QPointer<QEventLoop> Hanging;
};

class ScriptedFactory : public BrowserFactory {
public:
    explicit ScriptedFactory(ScriptedSite& site) : Site(site) {}
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return QStringLiteral("ブラウザが見つかりません。"); }

    bool NoBrowser = false;

private:
    ScriptedSite& Site;
};
