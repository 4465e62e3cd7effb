#pragma once

#include "services/AllServicesView.h"
#include "views/ViewChoice.h"

#include <QDialog>
#include <functional>

class frmChart;
class QLabel;
class QPushButton;
class QRadioButton;
class ReportGridView;
class StoreDb;
class UserDialogs;

// 全サービスの売上: every service's confirmed and pending rewards by month or by year; a click on a
// service's figure shows that service's results of that month below.
class frmAllServices : public QDialog {
    Q_OBJECT

public:
    using PrintOpener = std::function<void(QWidget* parent, const ReportGrid& grid, QString periodText,
                                           QString dayText, PrintColumns columns)>;
    using WindowOpener = std::function<void(QWidget* parent)>;

    frmAllServices(StoreDb& store, UserDialogs& dialogs, QString programFolder, PrintOpener openPrint,
                   WindowOpener openOtherImport, QWidget* parent = nullptr);

    QRadioButton* optMonths;
    QRadioButton* optYears;
    QPushButton* cmdOtherImport;
    QPushButton* cmdPrint;
    QPushButton* cmdChart;
    QPushButton* cmdExport;
    ReportGridView* msgList;
    QLabel* lblDetail;
    ReportGridView* msgDetail;

    // Shows the results behind a cell of msgList, as a click does.
    void ShowCell(int gridRow, int gridColumn);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadTable();
    void cmdPrint_Click();
    void cmdChart_Click();
    QString ShownTitle() const;
    ViewChoice Shown() const;

    StoreDb& Store;
    UserDialogs& Dialogs;
    QString AppFolder;
    PrintOpener OpenPrint;
    WindowOpener OpenOtherImport;
    AllServicesTable Table;
    frmChart* Chart = nullptr; // modeless, closed with this window
};
