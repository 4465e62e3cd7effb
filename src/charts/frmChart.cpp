/*
 * Shows one view's chart in a window of its own and saves it as PNG or PDF. ShowView turns the
 * grid into chart data, keeps it in Shown and puts a newly built chart in the view. Saving draws
 * the file afresh from Shown rather than copying the screen, so it holds the view last shown.
 */
#include "charts/frmChart.h"

#include "charts/ChartImage.h"
#include "charts/ReportChart.h"
#include "platform/ControlAccess.h"
#include "platform/FontSubstitutions.h"
#include "platform/SaveTarget.h"
#include "platform/UserDialogs.h"
#include "reports/ReportExport.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString SaveTitle = QStringLiteral("画像として保存");

} // namespace

frmChart::frmChart(UserDialogs& dialogs, QString programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), Dialogs(dialogs), AppFolder(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(QStringLiteral("グラフ"));
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    cmdSaveImage = new QPushButton(SaveTitle, this);
    cmdSaveImage->setObjectName(QStringLiteral("cmdSaveImage"));
    cmdSaveImage->setAutoDefault(false);
    picChart = new QChartView(this);
    picChart->setObjectName(QStringLiteral("picChart"));
    picChart->setRenderHint(QPainter::Antialiasing);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSaveImage);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    // The stretch of 1 gives the chart the height that the button row leaves.
    layout->addWidget(picChart, 1);
    resize(900, 600);
    ControlAccess::SetTabOrder(this, {cmdSaveImage, picChart});
    ControlAccess::CloseOnEscape(this);

    connect(cmdSaveImage, &QPushButton::clicked, this, &frmChart::cmdSaveImage_Click);
}

void frmChart::ShowView(const ReportGrid& grid, const QString& title, const ChartShape& shape) {
    Shown = ReportChartData::For(grid, title, shape);
    ControlAccess::Name(picChart, QStringLiteral("グラフ：") + title);
    // Read before setChart, after which the view returns the new chart.
    QChart* previous = picChart->chart();
    picChart->setChart(ReportChart::Build(Shown));
    // The view owns the chart it shows, but not one it was given before.
    delete previous;
}

void frmChart::cmdSaveImage_Click() {
    const auto target = SaveTarget::Ask(Dialogs, AppFolder, SaveTitle,
                                        {{QStringLiteral("PNG画像 (*.png)"), QStringLiteral("png")},
                                         {QStringLiteral("PDFファイル (*.pdf)"), QStringLiteral("pdf")}});
    if (!target)
        return;
    // The file takes the chart's present size on screen, so enlarging the window enlarges the
    // image.
    const QSize size = picChart->size();
    // The path's extension outweighs the chosen kind, which decides only when the path ends in
    // neither: "a.png" with the PDF kind is written as PNG, "a.txt" with it as PDF.
    const bool pdf =
        target->Path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ||
        (target->KindIndex == 1 && !target->Path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive));
    Dialogs.SetWaitCursor(true);
    const QByteArray bytes = pdf ? ChartImage::Pdf(Shown, size) : ChartImage::Png(Shown, size);
    const std::optional<QString> failure = ReportExport::WriteFile(target->Path, bytes);
    // Restored before the message below, so that a failure is not shown under the wait cursor.
    Dialogs.SetWaitCursor(false);
    if (failure)
        Dialogs.ShowMessage(*failure, SaveTitle, UserDialogs::Icon::Warning);
}
