#pragma once

#include "endings/EndingList.h"
#include "reports/ReportGrid.h"
#include "reports/ViewShape.h"

#include <QDialog>
#include <functional>

class frmChart;
class QLabel;
class QPushButton;
class ReportGridView;
class StoreDb;
class UserDialogs;
struct ViewChoice;

// 終了・変更のお知らせ: the programs whose ending or change the newest reports tell, the largest
// earner first. The selected rows can be marked 確認済み; marked ones show again when their program
// changes, and all of them at the press of cmdShowAll.
class frmEndings : public QDialog {
    Q_OBJECT

public:
    using PrintOpener = std::function<void(QWidget* parent, const ReportGrid& grid, QString periodText,
                                           QString dayText, PrintColumns columns)>;

    frmEndings(StoreDb& store, const EndingRules& rules, UserDialogs& dialogs, QString programFolder,
               PrintOpener openPrint, QWidget* parent = nullptr);

    QPushButton* cmdUnload;
    QPushButton* cmdSeen;
    QPushButton* cmdShowAll;
    QPushButton* cmdPrint;
    QPushButton* cmdChart;
    QPushButton* cmdExport;
    QLabel* lblCount;
    ReportGridView* msgList;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadList();
    void cmdSeen_Click();
    void cmdChart_Click();
    // The grid's view in the table of views, as cmdShowAll chooses it.
    ViewChoice Choice() const;

    StoreDb& Store;
    EndingRules Rules;
    UserDialogs& Dialogs;
    QString AppFolder;
    PrintOpener OpenPrint;
    QList<Ending> Shown;
    frmChart* Chart = nullptr; // modeless, closed with this window
};
