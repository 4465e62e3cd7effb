#include "charts/ReportChart.h"

#include "charts/AxisLabels.h"
#include "charts/YenAxis.h"
#include "platform/FontSubstitutions.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <memory>

namespace ReportChart {

namespace {

QFont ProgramFont(double points, bool bold = false) {
    QFont font = FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), points);
    font.setBold(bold);
    return font;
}

// zeroLabel: false beside upright bars, where a zero would meet the first bar's name in the corner;
// the axis still starts there.
QCategoryAxis* MakeYenAxis(const QList<const QList<double>*>& measured, bool zeroLabel = true) {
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
    for (const double tick : scale.Ticks) {
        if (tick != 0 || zeroLabel)
            axis->append(YenAxis::Label(tick), tick);
    }
    axis->setLabelsFont(ProgramFont(9));
    axis->setTitleText(QStringLiteral("円"));
    axis->setTitleFont(ProgramFont(9));
    axis->setTruncateLabels(false);
    return axis;
}

// A category axis must have distinct names: a cut name that another shares gets a mark.
QStringList ShownNames(const QStringList& names) {
    QStringList shown;
    for (const QString& name : names) {
        QString label = AxisLabels::ShortName(name);
        while (shown.contains(label))
            label += u'\'';
        shown << label;
    }
    return shown;
}

// The names beside horizontal bars, each whole up to its length limit.
QBarCategoryAxis* MakeNamesBeside(const QStringList& names) {
    auto* axis = new QBarCategoryAxis;
    axis->append(ShownNames(names));
    axis->setLabelsFont(ProgramFont(9));
    axis->setTruncateLabels(false);
    return axis;
}

// Under upright bars: the names that fit, the others' places as ticks. Bars stand at 0, 1, 2….
class NamesUnder {
public:
    NamesUnder(QCategoryAxis* axis, QStringList names) : Axis(axis), Names(std::move(names)) {
        const QFontMetricsF metrics(ProgramFont(9));
        for (const QString& name : Names) {
            LabelWidth = std::max(LabelWidth, metrics.horizontalAdvance(name));
            YearWidth = std::max(YearWidth, metrics.horizontalAdvance(AxisLabels::YearName(name)));
        }
    }

    // Names the bars that fit a plot of this width; nothing changes while the same ones fit.
    void Fit(double plotWidth) {
        const AxisLabels::Naming naming = AxisLabels::Named(Names, LabelWidth, YearWidth, plotWidth);
        const QList<int>& named = naming.Bars;
        if (named == Shown && naming.YearsOnly == YearsOnly)
            return;
        Shown = named;
        YearsOnly = naming.YearsOnly;
        for (const QString& label : Axis->categoriesLabels())
            Axis->remove(label);
        const int count = static_cast<int>(Names.size());
        // A bar without its name keeps an empty label of its own (each label must differ), so that
        // it still has its tick.
        QString unnamed;
        for (int index = 0, next = 0; index < count; ++index) {
            if (next < named.size() && named.at(next) == index) {
                Axis->append(YearsOnly ? AxisLabels::YearName(Names.at(index)) : Names.at(index), index);
                ++next;
            } else {
                unnamed += QChar(0x200B);
                Axis->append(unnamed, index);
            }
        }
    }

private:
    QCategoryAxis* Axis;
    QStringList Names;
    double LabelWidth = 0;
    double YearWidth = 0;
    QList<int> Shown{-1};
    bool YearsOnly = false;
};

QCategoryAxis* MakeNamesUnder(QChart* chart, const QStringList& names) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(-0.5);
    axis->setRange(-0.5, static_cast<double>(names.size()) - 0.5);
    axis->setLabelsFont(ProgramFont(9));
    axis->setTruncateLabels(false);
    axis->setGridLineVisible(false);
    auto names_ = std::make_shared<NamesUnder>(axis, names);
    // A first guess for a chart of the window's size; then what its plot really holds.
    names_->Fit(800);
    QObject::connect(chart, &QChart::plotAreaChanged, axis,
                     [names_](const QRectF& area) { names_->Fit(area.width()); });
    return axis;
}

void ShowEmpty(QChart* chart) {
    auto* text = new QGraphicsSimpleTextItem(ReportChartData::NoData, chart);
    text->setFont(ProgramFont(12));
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [text](const QRectF& area) {
        text->setPos(area.center() - text->boundingRect().center());
    });
}

// The rest of the programs in a note above the plot, when their sum is larger than the largest
// bar and would flatten every bar beside it.
void NoteOthers(QChart* chart, const ChartData& data) {
    auto* note = new QGraphicsSimpleTextItem(QStringLiteral("%1（%2件）の合計: %3円")
                                                 .arg(ReportChartData::OthersName)
                                                 .arg(data.OthersCount)
                                                 .arg(YenAxis::Label(data.Values.last())),
                                             chart);
    note->setFont(ProgramFont(9));
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [note](const QRectF& area) {
        note->setPos(area.right() - note->boundingRect().width(),
                     area.top() - note->boundingRect().height() - 2);
    });
}

// Room at the right for the half of the last yen label that stands past the plot's edge.
void KeepLastYenLabelWhole(QChart* chart, QCategoryAxis* yen) {
    const QFontMetricsF metrics(yen->labelsFont());
    double widest = 0;
    for (const QString& label : yen->categoriesLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    QMargins margins = chart->margins();
    margins.setRight(std::max(margins.right(), static_cast<int>(std::ceil(widest / 2)) + 8));
    chart->setMargins(margins);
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
    // The rest as a bar only when it is no larger than the bars beside it.
    const bool noteOthers =
        horizontal && data.HasOthers() && data.Values.size() > 1 &&
        data.Values.last() > *std::max_element(data.Values.begin(), data.Values.end() - 1);
    const int count = static_cast<int>(data.Names.size()) - (noteOthers ? 1 : 0);
    // A horizontal axis's first category is at the bottom: the largest goes in last.
    const auto drawnIndex = [horizontal, count](int index) { return horizontal ? count - 1 - index : index; };
    QStringList names;
    QList<double> drawnValues;
    auto* bars = new QBarSet(data.ValuesName);
    for (int drawn = 0; drawn < count; ++drawn) {
        names.append(data.Names.at(drawnIndex(drawn)));
        bars->append(data.Values.at(drawnIndex(drawn)));
        drawnValues.append(data.Values.at(drawnIndex(drawn)));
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

    QAbstractAxis* categories =
        horizontal ? static_cast<QAbstractAxis*>(MakeNamesBeside(names)) : MakeNamesUnder(chart, names);
    // A line of its own measure (a running total beside a day's figures) gets the right-hand axis,
    // so that the bars are not flattened by its scale.
    const bool ownAxis = data.Form == ChartData::Shape::ColumnsWithLine && data.LineOnOwnAxis;
    QCategoryAxis* yen = ownAxis || data.Form != ChartData::Shape::ColumnsWithLine
                             ? MakeYenAxis({&drawnValues}, horizontal)
                             : MakeYenAxis({&drawnValues, &data.LineValues}, horizontal);
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(yen, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(yen);
    if (horizontal)
        KeepLastYenLabelWhole(chart, yen);
    if (noteOthers)
        NoteOthers(chart, data);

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
