#include "charts/ReportChart.h"
#include "ChartStore.h"
#include "charts/ChartImage.h"
#include "charts/YenAxis.h"
#include "reports/MonthViews.h"
#include "reports/TotalsViews.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct View {
    const char* Name;
    ReportView::Kind Kind;
    ReportGrid Grid;
};

class ReportChartOfViews : public ::testing::Test {
protected:
    void SetUp() override { ChartStore::Fill(*Store); }

    std::vector<View> Views() {
        using Kind = ReportView::Kind;
        return {{"months", Kind::MonthTotals, ReportViews::BuildMonthTotalsView(*Store)},
                {"programs", Kind::ProgramTotals, ReportViews::BuildProgramTotalsView(*Store)},
                {"month by day", Kind::MonthByDay, ReportViews::BuildMonthByDayView(*Store, "2005/01")},
                {"month by program", Kind::MonthByProgram,
                 ReportViews::BuildMonthByProgramView(*Store, "2005/01", 7935)},
                {"day by program", Kind::DayByProgram,
                 ReportViews::BuildDayByProgramView(*Store, "2005/01/17", 7935)}};
    }

    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

QAbstractBarSeries* BarSeries(const QChart& chart) {
    for (QAbstractSeries* series : chart.series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            return bars;
    return nullptr;
}

QBarCategoryAxis* NamesAxisOf(const QChart& chart) {
    for (QAbstractAxis* axis : chart.axes())
        if (axis->type() == QAbstractAxis::AxisTypeBarCategory)
            return static_cast<QBarCategoryAxis*>(axis);
    return nullptr;
}

QCategoryAxis* YenAxisOf(const QChart& chart) {
    for (QAbstractAxis* axis : chart.axes())
        if (axis->type() == QAbstractAxis::AxisTypeCategory)
            return static_cast<QCategoryAxis*>(axis);
    return nullptr;
}

// Share of pixels that are not the white background.
double InkedShare(const QImage& image) {
    qint64 inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    return static_cast<double>(inked) / (image.width() * image.height());
}

TEST_F(ReportChartOfViews, SeriesHoldTheChartDataOnYenAxesInTheProgramsFont) {
    for (const View& view : Views()) {
        SCOPED_TRACE(view.Name);
        const ChartData data =
            ChartStore::ChartOf(view.Kind, view.Grid, QStringLiteral("題 %1").arg(view.Name));
        const std::unique_ptr<QChart> chart(ReportChart::Build(data));
        EXPECT_EQ(chart->title(), data.Title);
        EXPECT_EQ(chart->titleFont().family(), "ＭＳ Ｐゴシック");

        QAbstractBarSeries* bars = BarSeries(*chart);
        ASSERT_TRUE(bars);
        ASSERT_EQ(bars->barSets().size(), 1);
        const QBarSet* set = bars->barSets().first();
        EXPECT_EQ(set->label(), data.ValuesName);
        QBarCategoryAxis* names = NamesAxisOf(*chart);
        ASSERT_TRUE(names);
        const bool horizontal = data.Form == ChartData::Shape::Bars;
        EXPECT_EQ(qobject_cast<QHorizontalBarSeries*>(bars) != nullptr, horizontal);
        ASSERT_EQ(set->count(), data.Values.size());
        ASSERT_EQ(names->count(), data.Names.size());
        for (int index = 0; index < data.Values.size(); ++index) {
            // Horizontal bars are drawn from the bottom: the largest, first in the data, is last.
            const int drawn = horizontal ? data.Values.size() - 1 - index : index;
            EXPECT_EQ(set->at(drawn), data.Values[index]) << index;
            EXPECT_EQ(names->at(drawn), data.Names[index]) << index;
        }

        QCategoryAxis* yen = YenAxisOf(*chart);
        ASSERT_TRUE(yen);
        EXPECT_GE(yen->max(), *std::max_element(data.Values.begin(), data.Values.end()));
        for (const QString& label : yen->categoriesLabels())
            EXPECT_EQ(label, YenAxis::Label(yen->endValue(label)));
        EXPECT_TRUE(yen->categoriesLabels().contains(YenAxis::Label(yen->max())));

        const QLineSeries* line = nullptr;
        for (QAbstractSeries* series : chart->series())
            if (auto* found = qobject_cast<QLineSeries*>(series))
                line = found;
        EXPECT_EQ(line != nullptr, data.Form == ChartData::Shape::ColumnsWithLine);
        if (line) {
            ASSERT_EQ(line->count(), data.LineValues.size());
            for (int index = 0; index < line->count(); ++index)
                EXPECT_EQ(line->at(index), QPointF(index, data.LineValues[index]));
        }
    }
}

TEST_F(ReportChartOfViews, TheTooltipNamesTheExactFigureOfTheBarUnderThePointer) {
    const ReportGrid grid = ReportViews::BuildDayByProgramView(*Store, "2005/01/17", 7935);
    const ChartData data = ChartStore::ChartOf(ReportView::Kind::DayByProgram, grid, "日");
    const std::unique_ptr<QChart> chart(ReportChart::Build(data));
    QAbstractBarSeries* bars = BarSeries(*chart);
    ASSERT_TRUE(bars);
    // The top bar of a horizontal chart is the last drawn: the largest.
    const int top = bars->barSets().first()->count() - 1;
    emit bars->hovered(true, top, bars->barSets().first());
    EXPECT_EQ(QToolTip::text(), data.Tooltip(0, false));
    EXPECT_EQ(QToolTip::text(), "広告1\n今月確定: 2,300円");
    emit bars->hovered(false, top, bars->barSets().first());
}

TEST_F(ReportChartOfViews, ImagesHaveTheAskedSizeAndAreNotBlank) {
    for (const View& view : Views()) {
        SCOPED_TRACE(view.Name);
        const ChartData data = ChartStore::ChartOf(view.Kind, view.Grid, QString::fromUtf8(view.Name));
        QImage image;
        ASSERT_TRUE(image.loadFromData(ChartImage::Png(data, QSize(640, 420)), "PNG"));
        EXPECT_EQ(image.size(), QSize(640, 420));
        EXPECT_GT(InkedShare(image), 0.03);
        EXPECT_TRUE(ChartImage::Pdf(data, QSize(640, 420)).startsWith("%PDF"));
    }
}

TEST(ReportChartOfAnEmptyView, SaysThereIsNoData) {
    TempProgramFolder home;
    const ChartData data = ChartStore::ChartOf(
        ReportView::Kind::MonthTotals, ReportViews::BuildMonthTotalsView(*home.OpenStore()), "月ごとの合計");
    const std::unique_ptr<QChart> chart(ReportChart::Build(data));
    EXPECT_TRUE(chart->series().isEmpty());
    QStringList texts;
    for (QGraphicsItem* item : chart->childItems())
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            texts.append(text->text());
    EXPECT_EQ(texts, QStringList{"データがありません。"});
    // Drawn, and more than a title.
    EXPECT_GT(InkedShare(ChartImage::Render(data, QSize(400, 300))), 0.002);
}

TEST(ReportChartOfYearsOfMonths, NamesEveryFewBarsFromTheFirstAndKeepsEveryBar) {
    TempProgramFolder home;
    const auto store = home.OpenStore();
    for (int index = 0; index < 120; ++index) {
        const int year = 2005 + index / 12;
        const int month = index % 12 + 1;
        StoreRows::Add(*store,
                       StoreRows::Period{QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0')),
                                         QStringLiteral("%1年%2月%3")
                                             .arg(year)
                                             .arg(month, 2, 10, QLatin1Char('0'))
                                             .arg(index ? "" : "以前")});
    }
    const ChartData data = ChartStore::ChartOf(ReportView::Kind::MonthTotals,
                                               ReportViews::BuildMonthTotalsView(*store), "月ごとの合計");
    const std::unique_ptr<QChart> chart(ReportChart::Build(data));
    ASSERT_EQ(BarSeries(*chart)->barSets().first()->count(), 120);
    EXPECT_FALSE(NamesAxisOf(*chart));
    QCategoryAxis* names = nullptr;
    for (QAbstractAxis* axis : chart->axes())
        if (axis->type() == QAbstractAxis::AxisTypeCategory && axis->orientation() == Qt::Horizontal)
            names = static_cast<QCategoryAxis*>(axis);
    ASSERT_TRUE(names);
    const QStringList labels = names->categoriesLabels();
    EXPECT_EQ(labels.first(), "2005年01月以前");
    EXPECT_LE(labels.size(), 12);
    EXPECT_GE(labels.size(), 10);
    for (const QString& label : labels)
        EXPECT_EQ(data.Names.at(static_cast<int>(names->endValue(label))), label) << "under its own bar";
}

} // namespace
