#pragma once

#include "charts/ChartData.h"

#include <QWidget>

class QChartView;
class QPushButton;
class ReportGrid;
class UserDialogs;

// "グラフ": the chart of the view that the report window shows, beside it and following it.
// It stays open while the user works in the report window and closes with it.
class frmChart : public QWidget {
    Q_OBJECT

public:
    frmChart(UserDialogs& dialogs, QString programFolder, QWidget* parent = nullptr);

    void ShowView(const ReportGrid& grid, const QString& title, const ChartShape& shape);
    const ChartData& Data() const { return Shown; }

    QPushButton* cmdSaveImage;
    QChartView* picChart;

private:
    void cmdSaveImage_Click();

    UserDialogs& Dialogs;
    QString AppFolder;
    ChartData Shown;
};
