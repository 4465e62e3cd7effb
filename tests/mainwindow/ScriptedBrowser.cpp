#include "mainwindow/ScriptedBrowser.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

class ScriptedSession : public BrowserSession {
public:
    explicit ScriptedSession(std::shared_ptr<ScriptedPage> page) : Page(std::move(page)) {}

    bool OpenWindow(const QString& url) override {
        if (Page->Cancelled || !Page->Opens)
            return Fail(QStringLiteral("window not opened"));
        Page->OpenedUrl = url;
        return true;
    }

    bool WaitForLoad(int timeoutMs) override {
        QEventLoop loop;
        Loop = &loop;
        if (Page->WhileLoading)
            QTimer::singleShot(0, &loop, Page->WhileLoading);
        QTimer::singleShot(Page->Loads ? Page->LoadMs : timeoutMs, &loop, &QEventLoop::quit);
        if (!Page->Cancelled)
            loop.exec();
        Loop = nullptr;
        Page->LoadWaitEnded = true;
        if (Page->Cancelled)
            return Fail(QStringLiteral("cancelled"));
        return Page->Loads || Fail(QStringLiteral("timed out"));
    }

    std::optional<int> CountByName(const QString& name) override {
        if (!Usable())
            return std::nullopt;
        return Page->Fields.contains(name) ? 1 : 0;
    }

    std::optional<QString> ValueByName(const QString& name) override {
        if (!Usable() || !Page->Fields.contains(name))
            return std::nullopt;
        return Page->Fields.value(name);
    }

    bool SetValueByName(const QString& name, const QString& value) override {
        if (!Usable() || !Page->Fields.contains(name))
            return false;
        Page->Fields[name] = value;
        Page->Writes.append(name + u'=' + value);
        return true;
    }

    bool SubmitFirstForm() override { return Fail(QStringLiteral("the launcher never submits")); }
    std::optional<QString> PageText() override { return std::nullopt; }

    void Cancel() override {
        Page->Cancelled = true;
        if (Loop)
            Loop->quit();
    }

    QString LastError() const override { return Error; }

private:
    bool Usable() { return Page->HasDocument && !Page->Cancelled; }
    bool Fail(const QString& error) {
        Error = error;
        return false;
    }

    std::shared_ptr<ScriptedPage> Page;
    QPointer<QEventLoop> Loop;
    QString Error;
};

} // namespace

std::unique_ptr<BrowserSession> ScriptedBrowser::Create() {
    ++Creates;
    if (Pages.empty())
        return nullptr;
    std::shared_ptr<ScriptedPage> page = Pages.front();
    Pages.pop_front();
    Created.push_back(page);
    return std::make_unique<ScriptedSession>(page);
}

std::shared_ptr<ScriptedPage> ScriptedBrowser::AddPage(QMap<QString, QString> fields) {
    auto page = std::make_shared<ScriptedPage>();
    page->Fields = std::move(fields);
    Pages.push_back(page);
    return page;
}
