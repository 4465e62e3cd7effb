#include "app/InfoPagePanel.h"

#include "app/BuiltInInfoPage.h"
#include "platform/UserDialogs.h"

#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

InfoPagePanel::InfoPagePanel(UserDialogs& dialogs, QWidget* parent) : QTextBrowser(parent), Dialogs(dialogs) {
    setObjectName(QStringLiteral("webAdd"));
    // Links leave for the user's own browser: this panel shows one page only.
    setOpenLinks(false);
    SetPage(BuiltInInfoPage::Html());
    connect(this, &QTextBrowser::anchorClicked, this, &InfoPagePanel::OpenLink);
    connect(&Loader, &InfoPageLoader::Loaded, this, [this](const QString& html, const QUrl& pageUrl) {
        ShowPage(html, pageUrl);
        emit LoadFinished(true);
    });
    connect(&Loader, &InfoPageLoader::Failed, this, [this] { emit LoadFinished(false); });
    connect(&Loader, &InfoPageLoader::ImageLoaded, this, [this](const QUrl& url, const QByteArray& bytes) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return;
        document()->addResource(QTextDocument::ImageResource, url, image);
        // Lays the page out again with the picture in its place.
        document()->markContentsDirty(0, document()->characterCount());
    });
}

void InfoPagePanel::Load(const QString& url) {
    Loader.Start(QUrl(url));
}

void InfoPagePanel::ShowPage(const QString& html, const QUrl& pageUrl) {
    PageUrl = pageUrl;
    ImagesAsked.clear();
    document()->setBaseUrl(pageUrl);
    SetPage(html);
    InfoPageShown = true;
}

void InfoPagePanel::SetHiddenEdges(const QMargins& hidden) {
    HiddenEdges = hidden;
    KeepClearOfHiddenEdges();
}

void InfoPagePanel::SetPage(const QString& html) {
    setHtml(html);
    KeepClearOfHiddenEdges();
}

void InfoPagePanel::KeepClearOfHiddenEdges() {
    // A browser's own border and margins once filled the cut-off edges; here the text would
    // start right under them.
    constexpr int Gap = 8;
    const int frame = frameWidth();
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setLeftMargin(std::max(0, HiddenEdges.left() - frame) + Gap);
    format.setTopMargin(std::max(0, HiddenEdges.top() - frame) + Gap);
    format.setRightMargin(std::max(0, HiddenEdges.right() - frame) + Gap);
    format.setBottomMargin(std::max(0, HiddenEdges.bottom() - frame) + Gap);
    document()->rootFrame()->setFrameFormat(format);
}

QVariant InfoPagePanel::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource || !InfoPageShown)
        return QTextBrowser::loadResource(type, name);
    // A picture is asked for once; it joins the document's resources when it arrives.
    const QUrl url = PageUrl.resolved(name);
    if (!ImagesAsked.contains(url) && ImagesAsked.size() < MaxImages) {
        ImagesAsked.insert(url);
        Loader.FetchImage(url);
    }
    return {};
}

void InfoPagePanel::OpenLink(const QUrl& link) {
    const QUrl url = PageUrl.resolved(link);
    if (url.scheme() == u"http" || url.scheme() == u"https")
        Dialogs.OpenUrl(url.toString());
}
