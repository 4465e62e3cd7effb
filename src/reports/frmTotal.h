#pragma once

#include "reports/ReportGrid.h"
#include "reports/ViewShape.h"
#include "views/ViewChoice.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class ReportGridView;
class frmChart;
class StoreDb;
class StoreError;
class UserDialogs;
class WheelHook;

// The report window "売上レポート": the period list, the sub-views of a month, one grid that
// every view refills, the notice above it and the clicked program's detail below it.
class frmTotal : public QDialog {
    Q_OBJECT

public:
    // Opens the print preview over the grid as shown, with the texts of the selected period
    // and sub-view items; without one the print button stays disabled.
    using PrintOpener = std::function<void(QWidget* parent, const ReportGrid& grid, QString periodText,
                                           QString dayText, PrintColumns columns)>;

    // Opens the window of endings and changes over this one; without one cmdEndings stays disabled.
    using WindowOpener = std::function<void(QWidget* parent)>;

    frmTotal(StoreDb& store, QString programFolder, UserDialogs& dialogs, PrintOpener openPrint,
             WindowOpener openEndings = {}, QWidget* parent = nullptr);
    ~frmTotal() override;

    void SetDataNotice(ReportGrid::Notice kind);
    // Called for each wheel event over the grid: earlier rows, later rows.
    void vbWheelPlus();
    void vbWheelMinus();

    QPushButton* cmdUnload;
    QPushButton* cmdPrint;
    QPushButton* cmdChart;
    QPushButton* cmdExport;
    QPushButton* cmdEndings;
    QLabel* Label1;
    QLabel* lblEx;
    QComboBox* cboYM;
    QListWidget* lstDay;
    ReportGridView* msgList;
    QPushButton* cmdURL;
    QLineEdit* txtURL;
    QPlainTextEdit* txtData;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void Load();
    void cboYM_Click();
    void lstDay_Click();
    void ShowProgramDetail(int row);
    void cmdURL_Click();
    void cmdPrint_Click();
    void cmdChart_Click();
    void cmdExport_Click();
    QString ShownTitle() const;
    void ApplyResizeRule();
    void ShowView(ViewChoice choice);
    void ShowStoreError(const StoreError& error);
    int GridWidth() const;

    StoreDb& Store;
    QString AppFolder;
    UserDialogs& Dialogs;
    PrintOpener OpenPrint;
    WindowOpener OpenEndings;
    WheelHook* Wheel;
    frmChart* Chart = nullptr; // made at the first press of cmdChart
    ViewChoice Shown;          // the view in msgList
};
