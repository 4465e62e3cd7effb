#pragma once

#include "endings/EndingList.h"
#include "reports/ReportGrid.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class ReportGridView;
class StoreDb;
class UserDialogs;

// 終了・変更のお知らせ: the programs whose ending or change the newest reports tell, the largest
// earner first. The selected rows can be marked 確認済み; marked ones show again when their program
// changes, and all of them at the press of cmdShowAll.
class frmEndings : public QDialog {
    Q_OBJECT

public:
    using PrintOpener =
        std::function<void(QWidget* parent, const ReportGrid& grid, QString periodText, QString dayText)>;

    frmEndings(StoreDb& store, const EndingRules& rules, UserDialogs& dialogs, QString programFolder,
               PrintOpener openPrint, QWidget* parent = nullptr);

    QPushButton* cmdUnload;
    QPushButton* cmdSeen;
    QPushButton* cmdShowAll;
    QPushButton* cmdPrint;
    QPushButton* cmdExport;
    QLabel* lblCount;
    ReportGridView* msgList;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadList();
    void cmdSeen_Click();
    QString ShownText() const;

    StoreDb& Store;
    EndingRules Rules;
    UserDialogs& Dialogs;
    QString AppFolder;
    PrintOpener OpenPrint;
    QList<Ending> Shown;
};
