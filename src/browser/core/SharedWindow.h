#pragma once

#include "browser/core/BrowserSession.h"

// A session over a window that another object owns (a headless browser's one window): every
// call goes to that window, and destroying this one closes neither the window nor the browser,
// so a flow can go on where another left it.
class SharedWindow : public BrowserSession {
public:
    explicit SharedWindow(BrowserSession& window) : Window(window) {}
    bool OpenWindow(const QString& url) override { return Window.OpenWindow(url); }
    std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override {
        return Window.WaitForPage(marks, timeoutMs);
    }
    std::optional<int> CountByName(const QString& name) override { return Window.CountByName(name); }
    std::optional<QString> ValueByName(const QString& name) override { return Window.ValueByName(name); }
    bool SetValueByName(const QString& name, const QString& value) override {
        return Window.SetValueByName(name, value);
    }
    bool SubmitLoginForm(const QStringList& fieldNames) override {
        return Window.SubmitLoginForm(fieldNames);
    }
    bool GuardRequests(const QStringList& origins) override { return Window.GuardRequests(origins); }
    void EndGuard() override { Window.EndGuard(); }
    std::optional<QStringList> FormTargets(const QStringList& fieldNames) override {
        return Window.FormTargets(fieldNames);
    }
    QString BlockedSite() const override { return Window.BlockedSite(); }
    int DocumentsLoaded() const override { return Window.DocumentsLoaded(); }
    std::optional<QString> PageText() override { return Window.PageText(); }
    QString Origin() const override { return Window.Origin(); }
    void Cancel() override { Window.Cancel(); }
    BrowserFailure LastFailure() const override { return Window.LastFailure(); }
    QString LastError() const override { return Window.LastError(); }

private:
    BrowserSession& Window;
};
