#include "charts/ReportChart.h"

#include "charts/YenAxis.h"
#include "platform/FontSubstitutions.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QToolTip>
#include <algorithm>

namespace ReportChart {

namespace {

// Beyond this many bars the names stand upright, so that they do not run into each other.
constexpr int LevelLabelLimit = 16;
// Beyond this many bars (years of months) not every bar gets its name under it: every few bars
// do, the first always, about this many in all, and the tooltip names each bar. Qt Charts' bar
// category axis keeps graphics items for every category, which made three quarters of the time
// of a chart of ten years.
constexpr int EveryNameLimit = 40;
constexpr int SparseNames = 12;

QFont ProgramFont(double points, bool bold = false) {
    QFont font = FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), points);
    font.setBold(bold);
    return font;
}

QCategoryAxis* MakeYenAxis(const QList<const QList<double>*>& measured) {
    double lowest = 0;
    double highest = 0;
    for (const QList<double>* values : measured) {
        for (const double value : *values) {
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    const YenAxis::Scale scale = YenAxis::For(lowest, highest);
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(scale.Low);
    axis->setRange(scale.Low, scale.High);
    for (const double tick : scale.Ticks)
        axis->append(YenAxis::Label(tick), tick);
    axis->setLabelsFont(ProgramFont(9));
    axis->setTitleText(QStringLiteral("円"));
    axis->setTitleFont(ProgramFont(9));
    return axis;
}

QAbstractAxis* MakeNamesAxis(const QStringList& names, bool horizontal) {
    const int count = static_cast<int>(names.size());
    if (horizontal || count <= EveryNameLimit) {
        auto* axis = new QBarCategoryAxis;
        axis->append(names);
        axis->setLabelsFont(ProgramFont(9));
        if (!horizontal && count > LevelLabelLimit)
            axis->setLabelsAngle(-90);
        return axis;
    }
    // Bars stand at 0, 1, 2…, as on a category axis.
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(-0.5);
    axis->setRange(-0.5, count - 0.5);
    const int every = (count + SparseNames - 1) / SparseNames;
    for (int index = 0; index < count; index += every)
        axis->append(names.at(index), index);
    axis->setLabelsFont(ProgramFont(9));
    axis->setLabelsAngle(-90);
    axis->setGridLineVisible(false);
    return axis;
}

void ShowEmpty(QChart* chart) {
    auto* text = new QGraphicsSimpleTextItem(ReportChartData::NoData, chart);
    text->setFont(ProgramFont(12));
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [text](const QRectF& area) {
        text->setPos(area.center() - text->boundingRect().center());
    });
}

} // namespace

QChart* Build(const ChartData& data) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(data.Title);
    chart->setTitleFont(ProgramFont(12, true));
    chart->legend()->setFont(ProgramFont(9));
    if (data.IsEmpty()) {
        chart->legend()->hide();
        ShowEmpty(chart);
        return chart;
    }

    const bool horizontal = data.Form == ChartData::Shape::Bars;
    const int count = static_cast<int>(data.Names.size());
    // A horizontal axis's first category is at the bottom: the largest goes in last.
    const auto drawnIndex = [horizontal, count](int index) { return horizontal ? count - 1 - index : index; };
    QStringList names;
    auto* bars = new QBarSet(data.ValuesName);
    for (int drawn = 0; drawn < count; ++drawn) {
        names.append(data.Names.at(drawnIndex(drawn)));
        bars->append(data.Values.at(drawnIndex(drawn)));
    }
    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(bars);
    chart->addSeries(series);
    QObject::connect(series, &QAbstractBarSeries::hovered, chart,
                     [data, drawnIndex](bool entered, int index) {
                         if (entered)
                             QToolTip::showText(QCursor::pos(), data.Tooltip(drawnIndex(index), false));
                         else
                             QToolTip::hideText();
                     });

    QAbstractAxis* categories = MakeNamesAxis(names, horizontal);
    // A line of its own measure (a running total beside a day's figures) gets the right-hand axis,
    // so that the bars are not flattened by its scale.
    const bool ownAxis = data.Form == ChartData::Shape::ColumnsWithLine && data.LineOnOwnAxis;
    QCategoryAxis* yen =
        ownAxis ? MakeYenAxis({&data.Values}) : MakeYenAxis({&data.Values, &data.LineValues});
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(yen, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(yen);

    if (data.Form == ChartData::Shape::ColumnsWithLine) {
        // The running figure is drawn as each day's report gave it, never summed.
        auto* line = new QLineSeries;
        line->setName(data.LineName);
        for (int index = 0; index < data.LineValues.size(); ++index)
            line->append(index, data.LineValues.at(index));
        line->setPointsVisible(true);
        chart->addSeries(line);
        line->attachAxis(categories);
        if (ownAxis) {
            QCategoryAxis* lineAxis = MakeYenAxis({&data.LineValues});
            lineAxis->setTitleText(data.LineName + QStringLiteral("（円）"));
            chart->addAxis(lineAxis, Qt::AlignRight);
            line->attachAxis(lineAxis);
        } else {
            line->attachAxis(yen);
        }
        QObject::connect(line, &QLineSeries::hovered, chart, [data](const QPointF& point, bool entered) {
            if (entered)
                QToolTip::showText(QCursor::pos(), data.Tooltip(qRound(point.x()), true));
            else
                QToolTip::hideText();
        });
    }
    return chart;
}

} // namespace ReportChart
