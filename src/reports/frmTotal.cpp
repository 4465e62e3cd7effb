/*
 * Drives the report window: a selection in cboYM or lstDay becomes a ViewChoice, ShowView builds
 * its grid from the store into msgList, and the chart, print and export read that grid back from
 * there. A month chosen in cboYM refills lstDay and selects its first row, whose signal shows the
 * view; the list changes before that are made with signals blocked so that one selection builds
 * one view. Controls are made before Load, which fills the lists and shows the first view. A
 * StoreError is caught where the store is read and becomes a message, and the window stays open.
 */
#include "reports/frmTotal.h"

#include "charts/frmChart.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "reports/GridExportPrompt.h"
#include "reports/GridProgramDetail.h"
#include "reports/PeriodList.h"
#include "reports/PeriodListDisplay.h"
#include "reports/ReportGridView.h"
#include "reports/WheelHook.h"
#include "store/DescriptionFiles.h"
#include "store/StoreError.h"
#include "views/ReportViewTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString NoticeConfirmed = QStringLiteral("このデータは【確定済み】の売上データを使用しています。");
const QString NoticeUnconfirmed = QStringLiteral("このデータには【未確定分】の売上データが含まれています。");

// Reads the place back from the control's pixels, so a step of the resize rule can build on a
// position that the step before it has just set.
QRect TwipsRect(const QWidget* control) {
    const QRect pixels = control->geometry();
    return {Twips::FromPixels(pixels.x()), Twips::FromPixels(pixels.y()), Twips::FromPixels(pixels.width()),
            Twips::FromPixels(pixels.height())};
}

void SetTop(QWidget* control, int twips) {
    control->move(control->x(), Twips::ToPixels(twips));
}

// A size below zero is refused, as the designed window refused it; the step is skipped.
void SetWidth(QWidget* control, int twips) {
    // A window 1500 twips wide would leave -420 for a control starting at 1920, which then keeps
    // its former width.
    if (twips >= 0)
        control->resize(Twips::ToPixels(twips), control->height());
}

// The width stays; a negative height leaves the control as it was.
void SetHeight(QWidget* control, int twips) {
    if (twips >= 0)
        control->resize(control->width(), Twips::ToPixels(twips));
}

} // namespace

// The store and the dialogs are held by reference and must outlive the window. The two openers may
// be empty, and their buttons are then disabled.
frmTotal::frmTotal(StoreDb& store, QString programFolder, UserDialogs& dialogs, PrintOpener openPrint,
                   WindowOpener openEndings, QWidget* parent)
    : QDialog(parent), Store(store), AppFolder(std::move(programFolder)), Dialogs(dialogs),
      OpenPrint(std::move(openPrint)), OpenEndings(std::move(openEndings)), Wheel(new WheelHook(this)) {
    setObjectName(QStringLiteral("frmTotal"));
    setWindowTitle(QStringLiteral("売上レポート"));
    setWindowFlags(Qt::Dialog | DesignControls::SizableFrameHints);
    setModal(true);
    // Controls without a font of their own take the design's system font, which their sizes assume.
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // The window is still hidden here, so Qt delivers the resize event when it is shown; by then
    // the controls that ApplyResizeRule moves exist.
    resize(Twips::ToPixels(10035), Twips::ToPixels(7305));
    DesignControls::CenterOnScreen(this);
    CreateControls();
    Load();
}

frmTotal::~frmTotal() = default;

// The rectangles are left, top, width and height in twips. They are the starting places:
// ApplyResizeRule later recomputes those of the grid, the day list and the detail controls from
// the window's size.
void frmTotal::CreateControls() {
    cmdUnload = DesignControls::MakeButton(this, QStringLiteral("cmdUnload"), QStringLiteral("閉じる"),
                                           {120, 120, 975, 375});
    cmdPrint = DesignControls::MakeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("印刷プレビュ"),
                                          {1320, 120, 1215, 375});
    // Beyond the design, in the free space at the right of the top row.
    cmdChart = DesignControls::MakeButton(this, QStringLiteral("cmdChart"), QStringLiteral("グラフ"),
                                          {7875, 120, 780, 375});
    cmdExport = DesignControls::MakeButton(this, QStringLiteral("cmdExport"),
                                           QStringLiteral("ファイルに保存"), {8715, 120, 1260, 375});
    // Beyond the design, in the free band between the top row and the period list.
    cmdEndings = DesignControls::MakeButton(this, QStringLiteral("cmdEndings"),
                                            QStringLiteral("終了・変更のお知らせ"), {120, 540, 2535, 375});
    cmdEndings->setEnabled(static_cast<bool>(OpenEndings));
    Label1 = DesignControls::MakeLabel(
        this, QStringLiteral("Label1"),
        QStringLiteral("※広告名をクリックすると、最下部に詳細が表示されます。"), {2640, 240, 5175, 255});
    lblEx = DesignControls::MakeLabel(this, QStringLiteral("lblEx"), QString(), {2760, 600, 7695, 255});
    lblEx->setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 11.25));
    DesignControls::SetForeColor(lblEx, QColor(255, 0, 0));
    cboYM = DesignControls::MakeList(this, QStringLiteral("cboYM"), {120, 960, 1695, 300});
    PeriodListDisplay::Apply(cboYM);
    lstDay = DesignControls::Place(new QListWidget(this), QStringLiteral("lstDay"), {120, 1440, 1695, 5100});
    lstDay->setSortingEnabled(false);
    msgList =
        DesignControls::Place(new ReportGridView(this), QStringLiteral("msgList"), {1920, 960, 7935, 4575});
    msgList->setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    cmdURL = DesignControls::MakeButton(this, QStringLiteral("cmdURL"), QStringLiteral("&URLを開く"),
                                        {1920, 5640, 1335, 255});
    txtURL = DesignControls::MakeLineEdit(this, QStringLiteral("txtURL"), {3360, 5640, 4215, 270});
    txtURL->setReadOnly(true);
    txtData =
        DesignControls::Place(new QPlainTextEdit(this), QStringLiteral("txtData"), {1920, 6000, 6735, 1095});
    txtData->setReadOnly(true);
    txtData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdPrint->setEnabled(static_cast<bool>(OpenPrint));

    ControlAccess::Name(lblEx, QStringLiteral("データの注意"));
    ControlAccess::Name(cboYM, QStringLiteral("期間の一覧"));
    ControlAccess::Name(lstDay, QStringLiteral("月の合計・広告ごとの合計と日付の一覧"));
    ControlAccess::Name(txtURL, QStringLiteral("広告のURL"));
    ControlAccess::Name(txtData, QStringLiteral("広告の詳細"));
    ControlAccess::SetTabOrder(this, {cmdUnload, cmdPrint, cmdChart, cmdExport, cmdEndings, cboYM, lstDay,
                                      msgList, cmdURL, txtURL, txtData});

    // The focus follows the mouse onto the grid and the list, so the wheel turns what it is over.
    for (QWidget* surface : {msgList->viewport(), lstDay->viewport()}) {
        // Without tracking, Qt reports mouse moves only while a button is held, and hovering would
        // not move the focus.
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }

    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdPrint, &QPushButton::clicked, this, &frmTotal::cmdPrint_Click);
    connect(cmdChart, &QPushButton::clicked, this, &frmTotal::cmdChart_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmTotal::cmdExport_Click);
    // The call has no check of its own: an empty std::function would throw, and the disabled
    // button is what keeps the click from coming.
    connect(cmdEndings, &QPushButton::clicked, this, [this] { OpenEndings(this); });
    connect(cmdURL, &QPushButton::clicked, this, &frmTotal::cmdURL_Click);
    connect(cboYM, &QComboBox::currentIndexChanged, this, &frmTotal::cboYM_Click);
    // The row is -1 when the list loses its current item; that is no selection and shows nothing.
    connect(lstDay, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstDay_Click();
    });
    connect(msgList, &ReportGridView::Clicked, this, &frmTotal::ShowProgramDetail);
}

// Runs once, from the constructor, after the controls and their connections are made.
void frmTotal::Load() {
    setWindowState(windowState() | Qt::WindowMaximized);
    // Starting from the fixed items leaves a usable list when reading the store's periods throws.
    QStringList periods = ReportViewTable::ItemsAt(ReportView::Place::PeriodList);
    try {
        periods = ReportViewTable::PeriodItems(Store);
    } catch (const StoreError& error) {
        ShowStoreError(error);
    }
    {
        // Filling an empty combo box selects its first item and would signal at once; blocked, the
        // first view is built just once, by the direct call below.
        const QSignalBlocker quiet(cboYM);
        cboYM->clear();
        cboYM->addItems(periods);
        ControlAccess::SpeakItemsAs(cboYM, PeriodList::ItemName);
        cboYM->setCurrentIndex(0);
    }
    cboYM_Click();
    Wheel->HookWheel(msgList, this);
}

// The close button and Esc both arrive here through QDialog's reject, so the wheel hook and the
// chart are let go in one place.
void frmTotal::done(int result) {
    Wheel->UnhookWheel();
    // A window of its own: it would stay on screen after the report window hides.
    if (Chart)
        Chart->close();
    QDialog::done(result);
}

// Blue marks confirmed figures, red those that include unconfirmed ones. Clearing keeps the last
// colour, which an empty label does not show.
void frmTotal::SetDataNotice(ReportGrid::Notice kind) {
    switch (kind) {
    case ReportGrid::Notice::Confirmed:
        DesignControls::SetForeColor(lblEx, QColor(0, 0, 255));
        lblEx->setText(NoticeConfirmed);
        break;
    case ReportGrid::Notice::IncludesUnconfirmed:
        DesignControls::SetForeColor(lblEx, QColor(255, 0, 0));
        lblEx->setText(NoticeUnconfirmed);
        break;
    case ReportGrid::Notice::Cleared:
        lblEx->clear();
        break;
    }
    lblEx->setAccessibleDescription(lblEx->text());
}

// The fixed views are taken to stand first in the list. With two of them, index 0 or 1 shows a
// view of all periods and leaves lstDay empty, while index 2 is the first month and fills lstDay
// with its sub-views and dates.
void frmTotal::cboYM_Click() {
    {
        const QSignalBlocker quiet(lstDay);
        lstDay->clear();
    }
    SetDataNotice(ReportGrid::Notice::Cleared);
    const int index = cboYM->currentIndex();
    const auto fixed = ReportViewTable::Placed(ReportView::Place::PeriodList);
    if (index >= 0 && index < static_cast<int>(fixed.size())) {
        ShowView(ViewChoice::Of(fixed.at(index)->ViewKind));
        return;
    }
    if (index < 0)
        return;
    // The month's fixed views go in first, so they can still be chosen when reading the dates
    // fails.
    QStringList items = ReportViewTable::ItemsAt(ReportView::Place::MonthList);
    try {
        items += PeriodList::MonthDates(Store, PeriodList::MonthPattern(cboYM->currentText()));
    } catch (const StoreError& error) {
        ShowStoreError(error);
    }
    {
        const QSignalBlocker quiet(lstDay);
        lstDay->addItems(items);
    }
    // The cleared list had no current row, so this counts as a change and runs lstDay_Click, which
    // shows the month's first view.
    lstDay->setCurrentRow(0);
}

// Rows below the number of fixed views pick one of those; each later row is a date of the month.
void frmTotal::lstDay_Click() {
    SetDataNotice(ReportGrid::Notice::Cleared);
    const int index = lstDay->currentRow();
    if (index < 0)
        return;
    ViewArguments arguments;
    // A month item ends in its six-digit YMID, so an item ending in 200501 gives the month 200501.
    arguments.Month = cboYM->currentText().right(6);
    arguments.PeriodName = PeriodList::ItemName(cboYM->currentText());
    const auto fixed = ReportViewTable::Placed(ReportView::Place::MonthList);
    if (index < static_cast<int>(fixed.size())) {
        ShowView(ViewChoice::Of(fixed.at(index)->ViewKind, arguments));
        return;
    }
    arguments.Date = lstDay->item(index)->text();
    // The dates share the first view placed at MonthDates, told apart by arguments.Date alone; the
    // table must hold at least one such entry, since front() on an empty list is undefined.
    ShowView(
        ViewChoice::Of(ReportViewTable::Placed(ReportView::Place::MonthDates).front()->ViewKind, arguments));
}

// Shown changes before the grid is built, so the title, the chart shape and the print columns are
// those of the new choice as soon as the grid is there. Both callers have cleared the notice
// already, which leaves none standing if the build throws.
void frmTotal::ShowView(ViewChoice choice) {
    Shown = std::move(choice);
    // Hidden while it is refilled, so that the rows are drawn once, when the view is complete.
    msgList->hide();
    try {
        ReportGrid grid = Shown.Build(Store, GridWidth());
        // Read now, because the grid is moved into msgList below and must not be used afterwards.
        const ReportGrid::Notice notice = grid.NoticeKind;
        // Row 0 is the header. The view counts as filled once a later row has text in its first
        // column.
        bool any = false;
        for (int row = 1; row < grid.RowCount() && !any; ++row)
            any = !grid.Text(row, 0).isEmpty();
        msgList->ShowGrid(std::move(grid));
        msgList->setAccessibleName(ShownTitle());
        SetDataNotice(notice);
        // An empty grid says why, in the notice's place.
        if (!any && !Shown.View->EmptyText.isEmpty()) {
            DesignControls::SetForeColor(lblEx, QColor(0, 0, 255));
            lblEx->setText(Shown.View->EmptyText);
        }
        // An open chart follows each new view; a closed one is brought up to date when cmdChart is
        // pressed.
        if (Chart && Chart->isVisible())
            Chart->ShowView(msgList->Grid(), ShownTitle(), Shown.Chart(msgList->Grid()));
    } catch (const StoreError& error) {
        // An empty grid replaces the former view, whose rows would otherwise stand under the new
        // selection.
        msgList->ShowGrid(ReportGrid());
        ShowStoreError(error);
    }
    // Reached after a failed read too, so the grid does not stay hidden.
    msgList->show();
}

// The old URL and text go first, so a failed read does not leave another program's detail under
// the clicked row.
void frmTotal::ShowProgramDetail(int row) {
    DesignControls::ShowFromStart(txtURL, QString());
    txtData->clear();
    try {
        const GridProgramDetail::Detail detail =
            GridProgramDetail::ForRow(Store, AppFolder, msgList->Grid(), row);
        QString text = detail.Text;
        // The note is added to the text, so the rest of the detail stays readable without the
        // description file.
        if (detail.Message)
            text += QStringLiteral("※説明文のファイルを読み込めません。");
        DesignControls::ShowFromStart(txtURL, detail.Url);
        // The detail keeps its designed CR LF line ends; the box breaks lines at LF.
        txtData->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } catch (const StoreError& error) {
        ShowStoreError(error);
    }
}

// A text that IsOpenableUrl refuses, such as that of a row without a URL, is passed over silently.
// The focus goes back to the grid either way.
void frmTotal::cmdURL_Click() {
    const QString url = txtURL->text();
    if (DescriptionFiles::IsOpenableUrl(url))
        Dialogs.OpenUrl(url);
    msgList->setFocus();
}

void frmTotal::cmdPrint_Click() {
    if (!OpenPrint)
        return;
    // No view has been shown yet, so there are no titles or column rules to print with.
    if (!Shown.View)
        return;
    const ViewPageTitles titles = Shown.PageTitles();
    OpenPrint(this, msgList->Grid(), titles.PeriodItemText, titles.DayItemText, Shown.Print());
}

QString frmTotal::ShownTitle() const {
    return Shown.View ? Shown.Title() : QString();
}

// The chart window is made once and used again; until then Chart is null, which ShowView and done
// test for.
void frmTotal::cmdChart_Click() {
    if (!Chart)
        Chart = new frmChart(Dialogs, AppFolder, this);
    // The chart is refilled before it is shown, since ShowView passes over a chart that is not
    // visible.
    if (Shown.View)
        Chart->ShowView(msgList->Grid(), ShownTitle(), Shown.Chart(msgList->Grid()));
    Chart->show();
    // A chart already open behind other windows is not moved by show() alone; it has to be raised
    // and activated.
    Chart->raise();
    Chart->activateWindow();
}

void frmTotal::cmdExport_Click() {
    GridExportPrompt::Run(Dialogs, AppFolder, msgList->Grid(), ShownTitle());
    msgList->setFocus();
}

// One notch moves five rows, and a refused move is left at that.
void frmTotal::vbWheelMinus() {
    msgList->SetTopRow(msgList->TopRow() + 5);
}

// From top row 3 the target is -2; when SetTopRow refuses it, the grid goes to row 1, the first
// below the header.
void frmTotal::vbWheelPlus() {
    if (!msgList->SetTopRow(msgList->TopRow() - 5))
        msgList->SetTopRow(1);
}

void frmTotal::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyResizeRule();
}

// Works from the bottom edge upwards, as each control's place hangs on the one below it. At a
// height of 7305 twips txtData, 1095 high, goes to 6150, cmdURL, 255 high, to 5835, and msgList,
// starting at 960, becomes 4815 high. Changing the order would measure from stale positions.
void frmTotal::ApplyResizeRule() {
    const int scaleWidth = Twips::FromPixels(width());
    const int scaleHeight = Twips::FromPixels(height());
    SetTop(txtData, scaleHeight - TwipsRect(txtData).height() - 60);
    SetWidth(txtData, scaleWidth - TwipsRect(txtData).left());
    SetTop(cmdURL, TwipsRect(txtData).top() - TwipsRect(cmdURL).height() - 60);
    SetTop(txtURL, TwipsRect(cmdURL).top());
    SetWidth(txtURL, scaleWidth - TwipsRect(txtURL).left());
    SetWidth(msgList, scaleWidth - TwipsRect(msgList).left());
    SetHeight(msgList, TwipsRect(cmdURL).top() - TwipsRect(msgList).top() - 60);
    SetHeight(lstDay, scaleHeight - TwipsRect(lstDay).top());
}

// The event is only watched: it goes on to the base class, and the grid and the list still handle
// the move themselves.
bool frmTotal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == msgList->viewport())
            msgList->setFocus();
        else if (watched == lstDay->viewport())
            lstDay->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// The width at the moment of the call. Resizing the window does not build the view again, so a
// grid keeps the width it was built for until the next selection.
int frmTotal::GridWidth() const {
    return Twips::FromPixels(msgList->width());
}

void frmTotal::ShowStoreError(const StoreError& error) {
    Dialogs.ShowMessage(QStringLiteral("売上データを読み込めません。\r\n") + error.Message(),
                        QStringLiteral("売上レポート"), UserDialogs::Icon::Error);
}
