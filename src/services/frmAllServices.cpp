/*
 * Shows two grids: the upper one holds the services' rewards by month or by year, the lower one
 * the results behind a clicked figure. LoadTable reads the store into Table, and the upper grid,
 * the print, the export and the chart are all drawn from that one copy. Titles and the print and
 * chart settings come from a ViewChoice made afresh from the radio buttons. A click goes through
 * ShowCell, which finds the service and the month in Table and reads that month from the store.
 */
#include "services/frmAllServices.h"

#include "charts/frmChart.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "program/AffiliateServices.h"
#include "reports/GridExportPrompt.h"
#include "reports/ReportGridView.h"
#include "store/StoreError.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString& AllServicesTitle = AllServicesView::Title;

} // namespace

frmAllServices::frmAllServices(StoreDb& store, UserDialogs& dialogs, QString programFolder,
                               PrintOpener openPrint, WindowOpener openOtherImport, QWidget* parent)
    : QDialog(parent), Store(store), Dialogs(dialogs), AppFolder(std::move(programFolder)),
      OpenPrint(std::move(openPrint)), OpenOtherImport(std::move(openOtherImport)) {
    setObjectName(QStringLiteral("frmAllServices"));
    setWindowTitle(AllServicesTitle);
    setWindowFlags(Qt::Dialog | DesignControls::SizableFrameHints);
    resize(Twips::ToPixels(12000), Twips::ToPixels(8400));
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    optMonths = DesignControls::Place(new QRadioButton(AllServicesView::ChoiceName(false), this),
                                      QStringLiteral("optMonths"), {120, 150, 1100, 300});
    optYears = DesignControls::Place(new QRadioButton(AllServicesView::ChoiceName(true), this),
                                     QStringLiteral("optYears"), {1260, 150, 1100, 300});
    optMonths->setChecked(true);
    // The two radio buttons share a parent, so Qt makes them exclusive and optYears toggles
    // whichever of them is clicked. One connection covers both directions; a second on optMonths
    // would read the store twice for each change.
    connect(optYears, &QRadioButton::toggled, this, [this] { LoadTable(); });
    cmdOtherImport = DesignControls::MakeButton(this, QStringLiteral("cmdOtherImport"),
                                                QStringLiteral("他サービスの取込み"), {2520, 120, 2100, 375});
    connect(cmdOtherImport, &QPushButton::clicked, this, [this] {
        // The table is read again once the opener returns, because an import may have changed the
        // figures it shows.
        if (OpenOtherImport)
            OpenOtherImport(this);
        LoadTable();
    });
    cmdPrint = DesignControls::MakeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("印刷プレビュ"),
                                          {4740, 120, 1500, 375});
    // cmdPrint_Click calls OpenPrint without a test, and an empty std::function throws when
    // called, so the button stays disabled without an opener.
    cmdPrint->setEnabled(static_cast<bool>(OpenPrint));
    connect(cmdPrint, &QPushButton::clicked, this, &frmAllServices::cmdPrint_Click);
    cmdChart = DesignControls::MakeButton(this, QStringLiteral("cmdChart"), QStringLiteral("グラフ"),
                                          {6360, 120, 1095, 375});
    connect(cmdChart, &QPushButton::clicked, this, &frmAllServices::cmdChart_Click);
    cmdExport = DesignControls::MakeButton(this, QStringLiteral("cmdExport"),
                                           QStringLiteral("ファイルに保存"), {7575, 120, 1500, 375});
    connect(cmdExport, &QPushButton::clicked, this,
            [this] { GridExportPrompt::Run(Dialogs, AppFolder, Table.Grid, ShownTitle()); });

    msgList = new ReportGridView(this);
    msgList->setObjectName(QStringLiteral("msgList"));
    connect(msgList, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The view's indexes leave out the heading row and the fixed columns, while ShowCell takes
        // grid positions: with one fixed column, a click at index row 0, column 0 becomes
        // ShowCell(1, 1).
        ShowCell(index.row() + 1, index.column() + msgList->Grid().FixedColumns());
    });
    lblDetail = DesignControls::MakeLabel(
        this, QStringLiteral("lblDetail"),
        QStringLiteral("サービスの数字をクリックすると、その月の成果を下に表示します。"),
        {120, 0, 9000, 255});
    msgDetail = new ReportGridView(this);
    msgDetail->setObjectName(QStringLiteral("msgDetail"));
    ControlAccess::Name(msgDetail, QStringLiteral("選んだ月の成果"));
    ControlAccess::SetTabOrder(
        this, {optMonths, optYears, cmdOtherImport, cmdPrint, cmdChart, cmdExport, msgList, msgDetail});
    // LoadTable reads optYears and fills msgList, so it has to wait until both exist.
    LoadTable();
}

void frmAllServices::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int margin = Twips::ToPixels(120);
    const int top = Twips::ToPixels(600);
    const int width = std::max(0, this->width() - 2 * margin);
    const int available = std::max(0, height() - top - margin);
    // Multiplied before it is divided, as 55 / 100 alone is 0 in integers. Of 400 available pixels
    // the list gets 220; the label, the margin around it and the lower grid share the other 180.
    const int listHeight = available * 55 / 100;
    const int labelHeight = Twips::ToPixels(255);
    msgList->setGeometry(margin, top, width, listHeight);
    lblDetail->setGeometry(margin, top + listHeight + margin / 2, width, labelHeight);
    const int detailTop = top + listHeight + margin + labelHeight;
    msgDetail->setGeometry(margin, detailTop, width, std::max(0, height() - detailTop - margin));
}

void frmAllServices::LoadTable() {
    try {
        Table = AllServicesView::Build(Store, optYears->isChecked());
        msgList->ShowGrid(Table.Grid);
        msgList->setAccessibleName(ShownTitle());
        // Chart is null until cmdChart_Click first makes it; from then on it follows each reload.
        if (Chart)
            Chart->ShowView(Table.Grid, ShownTitle(), Shown().Chart(Table.Grid));
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), AllServicesTitle, UserDialogs::Icon::Error);
    }
}

void frmAllServices::ShowCell(int gridRow, int gridColumn) {
    // RowPeriods and ColumnServices are indexed by grid position, headings included; row 0 is the
    // heading and is turned away here, while a column without a service is stopped by the isEmpty
    // test below.
    if (gridRow <= 0 || gridRow >= static_cast<int>(Table.RowPeriods.size()) || gridColumn < 0 ||
        gridColumn >= static_cast<int>(Table.ColumnServices.size()))
        return;
    const QString& service = Table.ColumnServices.at(gridColumn);
    const QString& period = Table.RowPeriods.at(gridRow);
    // A year row and A8's oldest period have no one month to show.
    if (service.isEmpty() || period.size() != 6)
        return;
    // The lower grid is built before its label changes, so a failed read leaves the old results
    // under their old title. The width is the one at the click; a later resize moves the grid
    // without building it again.
    try {
        // The names get the room the figures leave, as in the report window.
        msgDetail->ShowGrid(AllServicesView::BuildServiceMonth(Store, service, period,
                                                               Twips::FromPixels(msgDetail->width())));
        ViewArguments arguments;
        arguments.Service = service;
        arguments.Month = period;
        lblDetail->setText(ViewChoice::Of(ReportView::Kind::ServiceMonth, arguments).Title());
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), AllServicesTitle, UserDialogs::Icon::Error);
    }
}

ViewChoice frmAllServices::Shown() const {
    ViewArguments arguments;
    arguments.Flag = optYears->isChecked();
    return ViewChoice::Of(ReportView::Kind::AllServices, arguments);
}

QString frmAllServices::ShownTitle() const {
    return Shown().Title();
}

void frmAllServices::cmdPrint_Click() {
    const ViewChoice shown = Shown();
    const ViewPageTitles titles = shown.PageTitles();
    OpenPrint(this, Table.Grid, titles.PeriodItemText, titles.DayItemText, shown.Print());
}

// The chart window is made once and used again, and as a child of this window it is deleted with
// it.
void frmAllServices::cmdChart_Click() {
    if (!Chart)
        Chart = new frmChart(Dialogs, AppFolder, this);
    Chart->ShowView(Table.Grid, ShownTitle(), Shown().Chart(Table.Grid));
    Chart->show();
    Chart->raise();
}
