/*
 * Runs the modal window that lists the endings and lets the user mark them as seen. LoadList() is
 * the centre: it reads the store afresh, keeps the displayed endings in Shown, and fills the grid,
 * an existing chart and the count line. It runs at construction, on each toggle of すべて表示 and after
 * marking. cmdSeen_Click() turns selected rows back into endings through Shown, so Shown and the
 * grid must change together. Printing, charting and export take the grid as displayed, with titles
 * from Choice(), which reads the toggle at that moment.
 */
#include "endings/frmEndings.h"

#include "charts/frmChart.h"
#include "endings/EndingMarks.h"
#include "endings/EndingsView.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "reports/GridExportPrompt.h"
#include "reports/ReportGridView.h"
#include "store/StoreError.h"
#include "views/ViewChoice.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

frmEndings::frmEndings(StoreDb& store, const EndingRules& rules, UserDialogs& dialogs, QString programFolder,
                       PrintOpener openPrint, QWidget* parent)
    : QDialog(parent), Store(store), Rules(rules), Dialogs(dialogs), AppFolder(std::move(programFolder)),
      OpenPrint(std::move(openPrint)) {
    setObjectName(QStringLiteral("frmEndings"));
    setWindowTitle(EndingsView::Title());
    setWindowFlags(Qt::Dialog | DesignControls::SizableFrameHints);
    setModal(true);
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    resize(Twips::ToPixels(10800), Twips::ToPixels(6600));
    DesignControls::CenterOnScreen(this);

    cmdUnload = DesignControls::MakeButton(this, QStringLiteral("cmdUnload"), QStringLiteral("閉じる"),
                                           {120, 120, 975, 375});
    cmdSeen = DesignControls::MakeButton(this, QStringLiteral("cmdSeen"), QStringLiteral("確認済みにする"),
                                         {1320, 120, 1695, 375});
    cmdShowAll = DesignControls::MakeButton(this, QStringLiteral("cmdShowAll"), QStringLiteral("すべて表示"),
                                            {3120, 120, 1455, 375});
    cmdShowAll->setCheckable(true);
    cmdPrint = DesignControls::MakeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("印刷プレビュ"),
                                          {4800, 120, 1215, 375});
    // OpenPrint may be empty; the button is then disabled, so the click handler below can call it
    // without a check.
    cmdPrint->setEnabled(static_cast<bool>(OpenPrint));
    cmdChart = DesignControls::MakeButton(this, QStringLiteral("cmdChart"), QStringLiteral("グラフ"),
                                          {6120, 120, 780, 375});
    cmdExport = DesignControls::MakeButton(this, QStringLiteral("cmdExport"),
                                           QStringLiteral("ファイルに保存"), {7020, 120, 1260, 375});
    lblCount = DesignControls::MakeLabel(this, QStringLiteral("lblCount"), QString(), {120, 600, 10560, 255});
    msgList =
        DesignControls::Place(new ReportGridView(this), QStringLiteral("msgList"), {120, 960, 10560, 5520});
    msgList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Whole rows are selected because cmdSeen_Click() asks for selectedRows(), which leaves out a
    // row with only some cells selected.
    msgList->setSelectionBehavior(QAbstractItemView::SelectRows);

    ControlAccess::Name(msgList, QStringLiteral("終了・変更のお知らせの一覧"));
    ControlAccess::SetTabOrder(this,
                               {cmdUnload, cmdSeen, cmdShowAll, cmdPrint, cmdChart, cmdExport, msgList});

    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSeen, &QPushButton::clicked, this, &frmEndings::cmdSeen_Click);
    connect(cmdShowAll, &QPushButton::toggled, this, &frmEndings::LoadList);
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        const ViewChoice choice = Choice();
        const ViewPageTitles titles = choice.PageTitles();
        OpenPrint(this, msgList->Grid(), titles.PeriodItemText, titles.DayItemText, choice.Print());
    });
    connect(cmdChart, &QPushButton::clicked, this, &frmEndings::cmdChart_Click);
    connect(cmdExport, &QPushButton::clicked, this,
            [this] { GridExportPrompt::Run(Dialogs, AppFolder, msgList->Grid(), Choice().Title()); });
    // Comes after all the controls are made, since it fills msgList and lblCount and reads
    // cmdShowAll.
    LoadList();
    msgList->setFocus();
}

void frmEndings::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // 120 twips is the margin the design sizes leave: 10800 - 120 - 10560 at the right and 6600 -
    // 960 - 5520 at the bottom. The top left corners stay put, and a window smaller than them
    // gives size 0 instead of a negative one.
    const int margin = Twips::ToPixels(120);
    msgList->setGeometry(msgList->x(), msgList->y(), std::max(0, width() - msgList->x() - margin),
                         std::max(0, height() - msgList->y() - margin));
    lblCount->resize(std::max(0, width() - lblCount->x() - margin), lblCount->height());
}

ViewChoice frmEndings::Choice() const {
    ViewArguments arguments;
    // The toggle and the rules are what LoadList() filled the grid by, so the titles made from
    // this choice match the rows.
    arguments.Flag = cmdShowAll->isChecked();
    arguments.Endings = Rules;
    return ViewChoice::Of(ReportView::Kind::Endings, arguments);
}

void frmEndings::cmdChart_Click() {
    // The chart window is made at the first click and used again after that; the dialog is its
    // parent and so deletes it.
    if (!Chart)
        Chart = new frmChart(Dialogs, AppFolder, this);
    const ViewChoice choice = Choice();
    Chart->ShowView(msgList->Grid(), choice.Title(), choice.Chart(msgList->Grid()));
    Chart->show();
    Chart->raise();
}

void frmEndings::LoadList() {
    QList<Ending> all;
    try {
        all = EndingList(Store, Rules).All();
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(QStringLiteral("お知らせを読み込めません。\r\n%1").arg(error.Message()),
                            EndingsView::Title(), UserDialogs::Icon::Error);
    }
    const QList<Ending> unmarked = EndingList::Unmarked(all);
    // Keeps the grid's order and filter, because a selected row is looked up here by its position.
    Shown = cmdShowAll->isChecked() ? all : unmarked;
    msgList->ShowGrid(EndingsView::Grid(Shown, Rules.EarnedDays));
    // A chart made earlier is refilled too, or it would go on showing the endings from before the
    // mark or the toggle.
    if (Chart) {
        const ViewChoice choice = Choice();
        Chart->ShowView(msgList->Grid(), choice.Title(), choice.Chart(msgList->Grid()));
    }
    const qsizetype marked = all.size() - unmarked.size();
    QString count;
    // With 5 endings of which 2 are marked, すべて表示 tells 5 and 2, and the unmarked list tells 3 and
    // 2 not shown. If all 5 are marked, the unmarked list tells 0 and 5, which sets its empty grid
    // apart from having no endings at all.
    if (all.isEmpty())
        count = QStringLiteral("お知らせはありません。");
    else if (cmdShowAll->isChecked())
        count = QStringLiteral("お知らせは %1 件です（うち確認済み %2 件）。").arg(all.size()).arg(marked);
    else if (marked > 0)
        count = QStringLiteral("未確認のお知らせは %1 件です（確認済みの %2 件は表示していません）。")
                    .arg(unmarked.size())
                    .arg(marked);
    else
        count = QStringLiteral("未確認のお知らせは %1 件です。").arg(unmarked.size());
    // The count changes with each mark and with すべて表示: a screen reader speaks it.
    ControlAccess::ShowStatus(lblCount, count);
    // With すべて表示 on, the button stays usable for endings already marked; marking one again only
    // overwrites its saved text.
    cmdSeen->setEnabled(!Shown.isEmpty());
}

void frmEndings::cmdSeen_Click() {
    QList<Ending> chosen;
    for (const QModelIndex& index : msgList->selectionModel()->selectedRows()) {
        // Grid row 0 is the header; model row r shows grid row r + 1.
        const int row = index.row();
        if (row >= 0 && row < Shown.size())
            chosen.append(Shown.at(row));
    }
    if (chosen.isEmpty()) {
        Dialogs.ShowMessage(QStringLiteral("確認済みにするお知らせを選んでください。"), EndingsView::Title(),
                            UserDialogs::Icon::Warning);
        return;
    }
    try {
        // Saves the Seen text as read by the last LoadList(). Had a program's row changed in the
        // store since, the saved text would not equal the new one, and the ending would come back
        // unmarked with its new reasons.
        EndingMarks::Mark(Store, chosen);
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(QStringLiteral("確認済みにできませんでした。\r\n%1").arg(error.Message()),
                            EndingsView::Title(), UserDialogs::Icon::Error);
    }
    // Marked is worked out only while reading the store, so the list is read again: newly marked
    // endings leave the unmarked list, and the count follows.
    LoadList();
}
