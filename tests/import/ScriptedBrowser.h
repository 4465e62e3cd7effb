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
    QString LoginText = QStringLiteral("ログイン");
    QString ResultText;
    // The sites the two pages are on; empty: the site of the address opened.
    QString LoginOrigin;
    QString ResultOrigin;
    // The login fields are not in a form; the page after the login still shows them.
    bool FieldsOutsideForm = false;
    bool FieldsStayAfterSubmit = false;
    bool OpenFails = false;
    // 0: the first wait (login page), 1: the second (result page); -1: none.
    int HangingWait = -1; // runs to its limit without the page's DOM content
    int FailingWait = -1; // fails with WaitFailure
    BrowserFailure WaitFailure = BrowserFailure::BrowserEnded;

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
    std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override;
    std::optional<int> CountByName(const QString& name) override;
    std::optional<QString> ValueByName(const QString& name) override;
    bool SetValueByName(const QString& name, const QString& value) override;
    bool SubmitLoginForm(const QStringList& fieldNames) override;
    std::optional<QString> PageText() override;
    QString Origin() const override;
    void Cancel() override;
    BrowserFailure LastFailure() const override { return Failure; }
    QString LastError() const override { return Error; }

private:
    bool Fail(BrowserFailure kind, const QString& error);
    bool FieldsShown() const { return !OnResultPage || Site.FieldsStayAfterSubmit; }

    ScriptedSite& Site;
    QString OpenedOrigin;
    bool OnResultPage = false;
    bool Cancelled = false;
    int Waits = 0;
    BrowserFailure Failure = BrowserFailure::None;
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
