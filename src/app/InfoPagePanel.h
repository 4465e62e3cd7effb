#pragma once

#include "app/InfoPageLoader.h"

#include <QMargins>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class UserDialogs;

// The main window's browser panel: the maker's info page, fetched in the background. Until
// the page has arrived, and for good when it cannot be had, it shows the built-in page.
class InfoPagePanel : public QTextBrowser {
    Q_OBJECT

public:
    explicit InfoPagePanel(UserDialogs& dialogs, QWidget* parent = nullptr);

    // Returns at once; LoadFinished follows.
    void Load(const QString& url);
    bool ShowsInfoPage() const { return InfoPageShown; }
    // The parts of the panel that its frame cuts off; the page is laid out clear of them.
    void SetHiddenEdges(const QMargins& hidden);

    static constexpr int MaxImages = 32;

signals:
    void LoadFinished(bool loaded);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void ShowPage(const QString& html, const QUrl& pageUrl);
    void SetPage(const QString& html);
    void KeepClearOfHiddenEdges();
    void OpenLink(const QUrl& link);

    UserDialogs& Dialogs;
    InfoPageLoader Loader;
    QUrl PageUrl;
    QSet<QUrl> ImagesAsked;
    QMargins HiddenEdges;
    bool InfoPageShown = false;
};
