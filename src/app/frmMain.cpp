#include "app/frmMain.h"

#include "app/InfoPagePanel.h"
#include "app/ServiceList.h"
#include "endings/EndingList.h"
#include "endings/EndingNotice.h"
#include "import/FetchLog.h"
#include "import/ReportFetch.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "program/AffiliateServices.h"
#include "program/Settings.h"
#include "store/StoreError.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

const QString ProgramTitle = QStringLiteral("ペルキオン");

} // namespace

frmMain::frmMain(const WindowContext& context, Openers openers, std::unique_ptr<InfoPagePanel> panel,
                 QWidget* parent)
    : QWidget(parent), Store(context.Store), AppSettings(context.AppSettings), Dialogs(context.Dialogs),
      WindowOpeners(std::move(openers)),
      Launcher(context.Store, context.AppSettings, context.Browsers, context.Secrets) {
    Launcher.SetBlockedNotice([this](const QString& text) {
        Dialogs.ShowMessage(text, QStringLiteral("ログインのページ"), UserDialogs::Icon::Warning);
    });
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProgramTitle);
    setWindowFlags(Qt::Window | DesignControls::FixedFrameHints);
    setFixedSize(Twips::ToPixels(9525), Twips::ToPixels(6675));
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    Label1 = DesignControls::MakeLabel(this, QStringLiteral("Label1"),
                                       QStringLiteral("A8ネット専用メニュー\u3000=>"), {120, 180, 1935, 255});
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The substituted font runs a little wider than the designed one; the caption grows to
    // the left, keeping its right edge by the buttons, rather than losing its first letters.
    const int captionWidth = Label1->fontMetrics().horizontalAdvance(Label1->text());
    if (captionWidth > Label1->width()) {
        QRect place = Label1->geometry();
        place.setLeft(std::max(0, place.right() + 1 - captionWidth));
        Label1->setGeometry(place);
    }

    cmdDataInport =
        DesignControls::MakeButton(this, QStringLiteral("cmdDataInport"),
                                   QStringLiteral("最新データのダウンロード"), {2160, 120, 2295, 375});
    ConnectOpener(cmdDataInport, WindowOpeners.ShowInport, true);
    cmdTotal = DesignControls::MakeButton(this, QStringLiteral("cmdTotal"), QStringLiteral("売上表を表示"),
                                          {4560, 120, 2295, 375});
    ConnectOpener(cmdTotal, WindowOpeners.ShowTotal, false);
    cmdA8Add = DesignControls::MakeButton(this, QStringLiteral("cmdA8Add"), QStringLiteral("広告名の管理"),
                                          {6960, 120, 2295, 375});
    ConnectOpener(cmdA8Add, WindowOpeners.ShowA8Add, false);

    cboAF = DesignControls::MakeList(this, QStringLiteral("cboAF"), {120, 720, 2055, 300});
    // Each entry carries its key far to the right, out of sight at the list's width; the
    // style's own popup would widen itself to the entries and show the keys.
    cboAF->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    cboAF->view()->setTextElideMode(Qt::ElideNone);
    cboAF->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    cmdOpenSite = DesignControls::MakeButton(this, QStringLiteral("cmdOpenSite"),
                                             QStringLiteral("このサイトを開く"), {2280, 720, 1455, 375});
    connect(cmdOpenSite, &QPushButton::clicked, this, &frmMain::cmdOpenSite_Click);
    cmdIDPass = DesignControls::MakeButton(this, QStringLiteral("cmdIDPass"),
                                           QStringLiteral("&ID・パスワード管理"), {3840, 720, 1815, 375});
    ConnectOpener(cmdIDPass, WindowOpeners.ShowIDPass, true);
    // The one free place of the second row, between the login table and the support site.
    cmdAllServices = DesignControls::MakeButton(this, QStringLiteral("cmdAllServices"),
                                                QStringLiteral("全サービス"), {5760, 720, 1095, 375});
    ConnectOpener(cmdAllServices, WindowOpeners.ShowAllServices, false);
    cmdSaport = DesignControls::MakeButton(this, QStringLiteral("cmdSaport"),
                                           QStringLiteral("サポートサイトを開く"), {6960, 720, 2295, 375});
    connect(cmdSaport, &QPushButton::clicked, this, &frmMain::cmdSaport_Click);

    // The free strip between the second row of buttons and the information page.
    lblFetchState = DesignControls::Place(new PressableLabel(this), QStringLiteral("lblFetchState"),
                                          {120, 1095, 9255, 225});
    lblFetchState->hide();
    connect(lblFetchState, &PressableLabel::Pressed, this, &frmMain::OpenEndings);

    fraWeb = DesignControls::Place(new QGroupBox(this), QStringLiteral("fraWeb"), {120, 1320, 9255, 5175});

    // The panel is larger than its frame and placed up and left of it, so that the frame
    // cuts off its border and scroll bars.
    webAdd = panel ? panel.release() : new InfoPagePanel(Dialogs);
    webAdd->setParent(fraWeb);
    webAdd->setGeometry(Twips::ToPixelRect(-120, -240, 10215, 6015));
    webAdd->SetHiddenEdges(QMargins(-webAdd->x(), -webAdd->y(),
                                    webAdd->geometry().right() - fraWeb->width() + 1,
                                    webAdd->geometry().bottom() - fraWeb->height() + 1));
    webAdd->show();

    ControlAccess::Name(cboAF, QStringLiteral("サービスの一覧"));
    ControlAccess::Name(fraWeb, QStringLiteral("お知らせ"));
    ControlAccess::Name(webAdd, QStringLiteral("お知らせのページ"));
    ControlAccess::SetTabOrder(this, {cmdDataInport, cmdTotal, cmdA8Add, cboAF, cmdOpenSite, cmdIDPass,
                                      cmdAllServices, cmdSaport, lblFetchState, webAdd});
    DesignControls::CenterOnScreen(this);

    LoadServiceList();
    ShowFetchState();
}

frmMain::~frmMain() = default;

void frmMain::ShowFetchState() {
    std::optional<FetchLog::FailureNotice> notice;
    QList<Ending> endings;
    try {
        const std::optional<FetchLog::Entry> latest = FetchLog(Store).Latest();
        notice = FetchLog::NoticeOf(latest);
        // A missing login stops being news once A8 has its ID again.
        if (notice && latest->Message == ReportFetch::MissingLoginText()) {
            const QStringList entries = ServiceList::Entries(Store);
            if (std::any_of(entries.begin(), entries.end(), [](const QString& entry) {
                    return ServiceList::KeyOfEntry(entry) == AffiliateServices::A8();
                }))
                notice.reset();
        }
        // A failed fetch comes first: the endings it would have read are not there yet.
        if (!notice)
            endings = EndingList::Unmarked(EndingList(Store, AppSettings.Endings).All());
    } catch (const StoreError&) {
        // Only a note; the store's trouble shows where the user acts on it.
    }
    FetchStateShowsEndings = !notice && !endings.isEmpty() && WindowOpeners.ShowEndings;
    lblFetchState->SetPressable(FetchStateShowsEndings);
    QString line;
    QString details;
    if (notice) {
        line = notice->Line;
        details = notice->Details;
        lblFetchState->setStyleSheet(QStringLiteral("color: #ff0000;"));
    } else if (!endings.isEmpty()) {
        line = EndingNotice::Line(endings);
        details = EndingNotice::Details(endings);
        lblFetchState->setStyleSheet(QStringLiteral("color: #0000ff;"));
    } else {
        lblFetchState->hide();
        return;
    }
    ControlAccess::ShowStatus(
        lblFetchState, line,
        lblFetchState->fontMetrics().elidedText(line, Qt::ElideRight, lblFetchState->width()));
    lblFetchState->setToolTip(details);
    lblFetchState->show();
}

void frmMain::OpenEndings() {
    if (!FetchStateShowsEndings)
        return;
    WindowOpeners.ShowEndings(this);
    ShowFetchState();
}

void frmMain::ConnectOpener(QPushButton* button, const std::function<void(QWidget*)>& opener,
                            bool reloadAfter) {
    if (!opener) {
        button->setEnabled(false);
        return;
    }
    connect(button, &QPushButton::clicked, this, [this, opener, reloadAfter] {
        opener(this);
        // Both the import and the login table can change which services have an ID.
        if (reloadAfter)
            LoadServiceList();
        // An import, its undo, a mark in the report window or the login table can change what the
        // strip tells.
        ShowFetchState();
    });
}

void frmMain::LoadServiceList() {
    cboAF->clear();
    try {
        cboAF->addItems(ServiceList::Entries(Store));
        ControlAccess::SpeakItemsAs(cboAF, [](const QString& entry) {
            return entry.left(entry.size() - ServiceList::KeyOfEntry(entry).size()).trimmed();
        });
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(QStringLiteral("サービスの一覧を読み込めません。\r\n%1").arg(error.Message()),
                            ProgramTitle, UserDialogs::Icon::Error);
    }
    const bool listed = cboAF->count() > 0;
    if (listed)
        cboAF->setCurrentIndex(0);
    cboAF->setEnabled(listed);
    cmdOpenSite->setEnabled(listed);
}

void frmMain::cmdOpenSite_Click() {
    if (cboAF->count() == 0)
        return;
    const SiteLauncher::Result result = Launcher.Launch(ServiceList::KeyOfEntry(cboAF->currentText()));
    ReportLaunch(result);
    emit SiteLaunchFinished(result);
}

void frmMain::ReportLaunch(const SiteLauncher::Result& result) {
    switch (result.Kind) {
    case SiteLauncher::Outcome::NoBrowser:
    case SiteLauncher::Outcome::BrowserUnusable: {
        QString text =
            Dialogs.OpenUrl(result.PageUrl)
                ? QStringLiteral("ログインのページは既定のブラウザで開きましたが、IDとパスワードは入力できま"
                                 "せんでした。\r\n")
                : QStringLiteral("ログインのページ（%1）を開けませんでした。\r\n").arg(result.PageUrl);
        // A browser that is there but cannot be driven needs its own remedy (in Detail), not
        // the advice to install or name one.
        if (result.Kind == SiteLauncher::Outcome::NoBrowser)
            text += QStringLiteral(
                "入力には Firefox（firefox-esr など）か Chromium 系のブラウザ（chromium、google-chrome "
                "など）が必要です。\r\n"
                "プログラムのフォルダの perukion.ini に次の2行を書くと、使うブラウザを指定できます。\r\n"
                "[Browser]\r\n"
                "Path=/usr/bin/chromium");
        else
            text += QStringLiteral("ペルキオン用のブラウザを操作できませんでした。");
        if (!result.Message.isEmpty())
            text += QStringLiteral("\r\n\r\n") + result.Message;
        Dialogs.ShowMessage(text, QStringLiteral("ブラウザを使えません"), UserDialogs::Icon::Warning);
        break;
    }
    case SiteLauncher::Outcome::StoreFailed:
        Dialogs.ShowMessage(QStringLiteral("ID・パスワードを読み込めません。\r\n%1").arg(result.Message),
                            ProgramTitle, UserDialogs::Icon::Error);
        break;
    case SiteLauncher::Outcome::Stopped:
        // The window, where there is one, stays open for the user to log in by hand.
        Dialogs.ShowMessage(result.Problem.Message, QStringLiteral("ログインのページ"),
                            UserDialogs::Icon::Warning);
        break;
    case SiteLauncher::Outcome::Filled:
    case SiteLauncher::Outcome::UnknownService:
    case SiteLauncher::Outcome::Cancelled:
        // The browser window, where there is one, stays open for the user.
        break;
    }
    if (result.Kind == SiteLauncher::Outcome::Filled && !result.PasswordProblem.isEmpty()) {
        Dialogs.ShowMessage(QStringLiteral("パスワードをデスクトップのキーリングから読めなかったため、"
                                           "ログインIDだけを入力しました。\r\n%1")
                                .arg(result.PasswordProblem),
                            QStringLiteral("キーリングを使えません"), UserDialogs::Icon::Warning);
    }
}

void frmMain::cmdSaport_Click() {
    const QString url = AppSettings.SupportPageUrl();
    if (!Dialogs.OpenUrl(url)) {
        Dialogs.ShowMessage(QStringLiteral("サポートサイトを開けません。\r\n%1").arg(url), ProgramTitle,
                            UserDialogs::Icon::Warning);
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A launch still waiting for its page lets go of it; its browser window stays open.
    Launcher.CancelAll();
    QWidget::closeEvent(event);
}
