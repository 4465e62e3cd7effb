/*
 * Checks the drawn charts: their series, axes, tooltip, images and label layout. Most tests fill a
 * store, build a view's grid, turn it into ChartData with ChartStore::ChartOf and pass that to
 * ReportChart::Build, then compare the QChart's parts with the data. The helpers find a series or
 * axis by type and return null when there is none, so callers assert before using the result. The
 * layout test at the end uses a larger store of its own and measures where the labels lie in a
 * scene.
 */
#include "charts/ReportChart.h"
#include "ChartStore.h"
#include "charts/AxisLabels.h"
#include "charts/ChartImage.h"
#include "charts/YenAxis.h"
#include "reports/MonthViews.h"
#include "reports/TotalsViews.h"
#include "services/AllServicesView.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One grid with the kind its chart is shaped by; Name tells the views apart in failure messages
// and titles.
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
        // The grids are read from Store as it is now, so this must run after SetUp has filled it.
        return {{"months", Kind::MonthTotals, ReportViews::BuildMonthTotalsView(*Store)},
                {"programs", Kind::ProgramTotals, ReportViews::BuildProgramTotalsView(*Store)},
                {"month by day", Kind::MonthByDay, ReportViews::BuildMonthByDayView(*Store, "2005/01")},
                {"month by program", Kind::MonthByProgram,
                 ReportViews::BuildMonthByProgramView(*Store, "2005/01", 7935)},
                {"day by program", Kind::DayByProgram,
                 ReportViews::BuildDayByProgramView(*Store, "2005/01/17", 7935)}};
    }

    // Declared before Store so that it is destroyed after it: the folder has to outlive the open
    // store.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

// Upright and horizontal bar series share this base class, so one search serves both forms. A
// chart without data gives null.
QAbstractBarSeries* BarSeries(const QChart& chart) {
    for (QAbstractSeries* series : chart.series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            return bars;
    return nullptr;
}

QBarCategoryAxis* NamesAxisOf(const QChart& chart) {
    // The axis type is checked first, which is what makes the static_cast valid.
    for (QAbstractAxis* axis : chart.axes())
        if (axis->type() == QAbstractAxis::AxisTypeBarCategory)
            return static_cast<QBarCategoryAxis*>(axis);
    return nullptr;
}

// The first category axis along the orientation: the yen, or the names under upright bars.
QCategoryAxis* CategoryAxisOf(const QChart& chart, Qt::Orientation orientation) {
    // QBarCategoryAxis has an axis type of its own, so the names beside horizontal bars are not
    // found here.
    for (QAbstractAxis* axis : chart.axes())
        if (axis->type() == QAbstractAxis::AxisTypeCategory && axis->orientation() == orientation)
            return static_cast<QCategoryAxis*>(axis);
    return nullptr;
}

// Share of pixels that are not the white background.
double InkedShare(const QImage& image) {
    qint64 inked = 0;
    // Each comparison adds 0 or 1. An image without pixels would give 0/0, which is not a number
    // and fails the callers' greater-than checks.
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
        // No scene takes this chart, so the test owns it and must delete it.
        const std::unique_ptr<QChart> chart(ReportChart::Build(data));
        EXPECT_EQ(chart->title(), data.Title);
        EXPECT_EQ(chart->titleFont().family(), "ＭＳ Ｐゴシック");

        QAbstractBarSeries* bars = BarSeries(*chart);
        ASSERT_TRUE(bars);
        ASSERT_EQ(bars->barSets().size(), 1);
        const QBarSet* set = bars->barSets().first();
        EXPECT_EQ(set->label(), data.ValuesName);
        const bool horizontal = data.Form == ChartData::Shape::Bars;
        EXPECT_EQ(qobject_cast<QHorizontalBarSeries*>(bars) != nullptr, horizontal);
        // This holds because the rest is small in this store: by day it is 600 against a largest
        // bar of 2,300. When その他 exceeds every bar the series has one bar fewer than the data, as
        // the layout test below expects.
        ASSERT_EQ(set->count(), data.Values.size());
        // With 21 values, Values[0] is looked for at position 20 of a horizontal set and at
        // position 0 of an upright one.
        for (int index = 0; index < data.Values.size(); ++index) {
            // Horizontal bars are drawn from the bottom: the largest, first in the data, is last.
            const int drawn = horizontal ? data.Values.size() - 1 - index : index;
            EXPECT_EQ(set->at(drawn), data.Values[index]) << index;
        }
        if (horizontal) {
            // The names beside the bars, each whole up to its length.
            QBarCategoryAxis* names = NamesAxisOf(*chart);
            ASSERT_TRUE(names);
            // The names must be reversed together with the bars, or each would stand beside
            // another program's bar.
            ASSERT_EQ(names->count(), data.Names.size());
            for (int index = 0; index < data.Names.size(); ++index)
                EXPECT_EQ(names->at(data.Names.size() - 1 - index), data.Names[index]) << index;
        } else {
            // Each name that shows stands under its own bar.
            QCategoryAxis* names = CategoryAxisOf(*chart, Qt::Horizontal);
            ASSERT_TRUE(names);
            for (const QString& label : names->categoriesLabels()) {
                // A label of nothing but zero width spaces marks a bar whose name is not shown.
                // QCategoryAxis needs every label to be different, so such labels cannot all be
                // the same empty text.
                if (!QString(label).remove(QChar(0x200B)).isEmpty()) {
                    // The end value is cut to a whole number to get the bar's index: an end from 2
                    // up to just below 3 belongs to bar 2.
                    EXPECT_EQ(data.Names.at(static_cast<int>(names->endValue(label))), label);
                }
            }
        }

        QCategoryAxis* yen = CategoryAxisOf(*chart, horizontal ? Qt::Horizontal : Qt::Vertical);
        ASSERT_TRUE(yen);
        EXPECT_GE(yen->max(), *std::max_element(data.Values.begin(), data.Values.end()));
        // Each tick's text is made again from its position, so a label standing at the wrong value
        // fails.
        for (const QString& label : yen->categoriesLabels())
            EXPECT_EQ(label, YenAxis::Label(yen->endValue(label)));
        // The top of the scale has a tick of its own.
        EXPECT_TRUE(yen->categoriesLabels().contains(YenAxis::Label(yen->max())));

        const QLineSeries* line = nullptr;
        for (QAbstractSeries* series : chart->series())
            if (auto* found = qobject_cast<QLineSeries*>(series))
                line = found;
        EXPECT_EQ(line != nullptr, data.Form == ChartData::Shape::ColumnsWithLine);
        if (line) {
            ASSERT_EQ(line->count(), data.LineValues.size());
            // The line's x is the index of the day, the same position its column has.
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
    // The signal is sent by hand, so neither a scene nor a mouse is needed. Position 20 of the 21
    // bars has to be turned back into index 0 of the data.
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
        // The bytes are decoded again, so an empty or broken PNG stops the test here.
        ASSERT_TRUE(image.loadFromData(ChartImage::Png(data, QSize(640, 420)), "PNG"));
        EXPECT_EQ(image.size(), QSize(640, 420));
        // Of 268,800 pixels more than 8,064 must be drawn on.
        EXPECT_GT(InkedShare(image), 0.03);
        EXPECT_TRUE(ChartImage::Pdf(data, QSize(640, 420)).startsWith("%PDF"));
    }
}

TEST(ReportChartOfAnEmptyView, SaysThereIsNoData) {
    TempProgramFolder home;
    // The temporary store lives until the end of this statement: the grid is read while it is
    // open, and the chart is built from data after it has closed.
    const ChartData data = ChartStore::ChartOf(
        ReportView::Kind::MonthTotals, ReportViews::BuildMonthTotalsView(*home.OpenStore()), "月ごとの合計");
    const std::unique_ptr<QChart> chart(ReportChart::Build(data));
    EXPECT_TRUE(chart->series().isEmpty());
    QStringList texts;
    // QGraphicsSimpleTextItem is not a QObject, so dynamic_cast has to tell the items apart. The
    // comparison below wants exactly one such text.
    for (QGraphicsItem* item : chart->childItems())
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            texts.append(text->text());
    EXPECT_EQ(texts, QStringList{"データがありません。"});
    // Drawn, and more than a title.
    EXPECT_GT(InkedShare(ChartImage::Render(data, QSize(400, 300))), 0.002);
}

TEST(ReportChartOfYearsOfMonths, NamesEachYearUnderItsFirstMonthAndKeepsEveryBar) {
    TempProgramFolder home;
    const auto store = home.OpenStore();
    // Index 13 gives year 2006 and month 02, so 120 runs from January 2005 to December 2014. No
    // rewards are added: a month without figures must still keep its bar.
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
    QCategoryAxis* names = CategoryAxisOf(*chart, Qt::Horizontal);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->count(), 120) << "every month keeps its tick";
    QStringList shown;
    for (const QString& label : names->categoriesLabels()) {
        if (QString(label).remove(QChar(0x200B)).isEmpty())
            continue;
        shown << label;
        const QString& month = data.Names.at(static_cast<int>(names->endValue(label)));
        // In 2006年01月 the first five characters are the year with its sign and the next three the
        // month. The ending 以前 of the first period comes after both and does not disturb this.
        EXPECT_EQ(month.mid(5, 3), "01月") << "under the year's first month";
        EXPECT_EQ(label, month.left(5));
    }
    EXPECT_EQ(shown.first(), "2005年");
    // 120 months are ten years, and each is named once.
    EXPECT_EQ(shown.size(), 10);
}

} // namespace

namespace {

// A store of months periods from January 2015, each program's rewards in every one, and a day
// figure on each day of the last month; names of 100 characters among short ones.
void FillMonths(StoreDb& store, int months) {
    using namespace StoreRows;
    // Month numbers start again every twelve: index 13 is 201602.
    for (int index = 0; index < months; ++index) {
        const QString ymid =
            QStringLiteral("%1%2").arg(2015 + index / 12).arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
        Add(store,
            Period{ymid, QStringLiteral("%1年%2月%3").arg(ymid.left(4), ymid.mid(4), index ? "" : "以前")});
    }
    // Taken from months - 1, as the count starts at 0: 36 gives 201712 and 120 gives 202412.
    // months must be at least 1.
    const QString last = QStringLiteral("%1%2")
                             .arg(2015 + (months - 1) / 12)
                             .arg((months - 1) % 12 + 1, 2, 10, QLatin1Char('0'));
    for (int program = 1; program <= 30; ++program) {
        const QString id = QStringLiteral("s%1").arg(program, 5, 10, QLatin1Char('0'));
        // Every third program gets a name padded to 100 characters. Program 30, the one with the
        // largest rewards, is among them, so a long name stands at the top of the program charts.
        AddWithOwners(store, Program{.ProID = id,
                                     .ProName = program % 3
                                                    ? QStringLiteral("広告%1").arg(program)
                                                    : QStringLiteral("%1番目のとても長い名前の広告プログラム")
                                                          .arg(program)
                                                          .leftJustified(100, u'長')});
        for (int index = 0; index < months; ++index) {
            const QString ymid =
                QStringLiteral("%1%2").arg(2015 + index / 12).arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
            // In the first month the ten smallest programs add up to 55,000,000, more than the
            // largest one's 30,000,000. So その他 exceeds every bar in the charts by program.
            Add(store, Reward{.YMID = ymid, .ProID = id, .Amount = 1000000LL * program + 37 * index});
        }
        // Days up to 31 suit a last month of December, which 36 and 120 both give; a count ending
        // in a shorter month would write dates that do not exist.
        for (int day = 1; day <= 31; ++day)
            Add(store, Day{.ProID = id,
                           .ActDate = QStringLiteral("%1/%2/%3")
                                          .arg(last.left(4), last.mid(4))
                                          .arg(day, 2, 10, QLatin1Char('0')),
                           .Uriage = 7000000LL * day,
                           .YesUri = 10000 * program + day,
                           .MikakuteiUri = 3000});
    }
}

// The axis labels as drawn: their text and where its glyphs lie in the scene.
struct Label {
    QString Text;
    QRectF Box;
};

QList<Label> AxisLabelsOf(QGraphicsScene& scene) {
    QList<Label> labels;
    // Nothing here asks whether a text belongs to an axis: every visible QGraphicsTextItem in the
    // scene with something to read is taken.
    for (QGraphicsItem* item : scene.items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible())
            continue;
        const QString plain = text->toPlainText();
        // Placeholder labels have a box but no glyphs, and would count as overlaps that no reader
        // sees.
        if (QString(plain).remove(QChar(0x200B)).trimmed().isEmpty())
            continue;
        // The bounding box includes the document's empty margin on all four sides. Left in, it
        // would make neighbours with clear space between their letters seem to touch.
        const double margin = text->document()->documentMargin();
        labels.append({plain, text->sceneBoundingRect().adjusted(margin, margin, -margin, -margin)});
    }
    return labels;
}

} // namespace

// At the chart window's size every label is whole and apart from the others, with 21 bars of
// programs (names of 100 characters among them), a month's 31 days, and 36 and 120 months.
TEST(ReportChartLayout, EveryAxisLabelIsWholeAndApartAtTheWindowsSize) {
    for (const int months : {36, 120}) {
        // A new folder for each count keeps the periods of the first round out of the second.
        TempProgramFolder home;
        const auto store = home.OpenStore();
        FillMonths(*store, months);
        // The month views take the month with a slash, as 2017/12, while the period ids above are
        // written 201712.
        const QString last = QStringLiteral("%1/%2")
                                 .arg(2015 + (months - 1) / 12)
                                 .arg((months - 1) % 12 + 1, 2, 10, QLatin1Char('0'));
        const std::pair<ReportView::Kind, ReportGrid> views[] = {
            {ReportView::Kind::MonthTotals, ReportViews::BuildMonthTotalsView(*store)},
            {ReportView::Kind::ProgramTotals, ReportViews::BuildProgramTotalsView(*store)},
            {ReportView::Kind::MonthByDay, ReportViews::BuildMonthByDayView(*store, last)},
            {ReportView::Kind::MonthByProgram, ReportViews::BuildMonthByProgramView(*store, last, 7935)},
            {ReportView::Kind::AllServices, AllServicesView::Build(*store, false).Grid},
        };
        for (const auto& [kind, grid] : views) {
            SCOPED_TRACE(
                QStringLiteral("%1 months, view %2").arg(months).arg(static_cast<int>(kind)).toStdString());
            const ChartData data = ChartStore::ChartOf(kind, grid, QStringLiteral("題"));
            ASSERT_FALSE(data.IsEmpty());
            QGraphicsScene scene;
            QChart* chart = ReportChart::Build(data);
            // The scene takes ownership of the chart and deletes it, so no smart pointer may hold
            // it as well.
            scene.addItem(chart);
            chart->setGeometry(QRectF(0, 0, 900, 600));
            // Nothing is shown on screen, so the layout is run by hand. It is repeated so that
            // sizes changed in one pass are taken up by the next before the boxes are measured.
            for (int pass = 0; pass < 3; ++pass)
                chart->layout()->activate();
            for (QAbstractAxis* axis : chart->axes())
                EXPECT_FALSE(axis->labelsTruncated());
            const QList<Label> labels = AxisLabelsOf(scene);
            // Without a lower limit, a chart with no labels at all would pass the checks below.
            ASSERT_GE(labels.size(), 6);
            for (int a = 0; a < labels.size(); ++a) {
                EXPECT_TRUE(QRectF(0, 0, 900, 600).contains(labels[a].Box)) << labels[a].Text.toStdString();
                EXPECT_FALSE(labels[a].Text.contains(QChar(0x22EE))) << "no label stands for a cut one";
                // Starting at a + 1 compares each pair once and no label with itself.
                for (int b = a + 1; b < labels.size(); ++b)
                    EXPECT_FALSE(labels[a].Box.intersects(labels[b].Box))
                        << labels[a].Text.toStdString() << " / " << labels[b].Text.toStdString();
            }
            // Each series holds the grid's numbers.
            QAbstractBarSeries* bars = BarSeries(*chart);
            ASSERT_TRUE(bars);
            const QBarSet* set = bars->barSets().first();
            const bool horizontal = data.Form == ChartData::Shape::Bars;
            // Reversed by the set's own count, not the data's: with 20 bars for 21 values, その他 is
            // the one left out, and as it is last in the data the indexes of the others do not
            // move.
            for (int index = 0; index < set->count(); ++index)
                EXPECT_EQ(set->at(horizontal ? set->count() - 1 - index : index), data.Values.at(index));
            if (kind == ReportView::Kind::MonthTotals) {
                EXPECT_EQ(set->count(), months);
                // The first period's figure is in row 2, column 1 of the grid. It is 1,000,000
                // times the sum of 1 to 30, or 465,000,000.
                EXPECT_EQ(data.Values.first(), *grid.Whole(2, 1));
            }
            if (horizontal) {
                // その他 does not set the scale: it is a note when it is larger than every bar.
                EXPECT_EQ(set->count(), data.Values.last() > data.Values.first() ? 20 : 21);
                // In the views by program this is program 30 with its name of 100 characters, so
                // the limit of 25 is put to a real test.
                const QString longest = AxisLabels::ShortName(data.Names.at(0));
                EXPECT_LE(longest.size(), 25);
            }
        }
    }
}
