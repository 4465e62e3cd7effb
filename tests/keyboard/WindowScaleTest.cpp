#include "TestWindows.h"
#include "VirtualXServer.h"

#include "printing/PrinterChoice.h"
#include "printing/ReportPrintJob.h"
#include "support/MissingProgram.h"
#include "views/ViewChoice.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

// Every window at scale 1, 1.5 and 2, set as a desktop scaled by 150 % or 200 % sets it: by
// QT_SCALE_FACTOR, and by Xft.dpi 96, 144 and 192 on a real X server. Each scale opens the windows
// in a process of its own, which writes where each control lies in device pixels and whether its
// text is whole; the test compares the scales.

namespace {

const char* DumpVariable = "PERUKION_SCALE_DUMP";

// Whether the control shows its whole text (a label, a button) or every cell's text (a grid).
bool TextIsWhole(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return true;
        const QRect room = label->contentsRect();
        if (label->wordWrap())
            return label->heightForWidth(room.width()) <= room.height();
        // A label that cut its text to its width (a status, a file) holds the whole as its name.
        const QString whole = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        if (label->text().contains(QChar(0x2026)) && !whole.contains(label->text()))
            return false;
        QString shown = label->text();
        shown.remove(QRegularExpression(QStringLiteral("&(?=.)")));
        return QFontMetricsF(label->font()).horizontalAdvance(shown) <= room.width();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        QString shown = button->text();
        shown.remove(QRegularExpression(QStringLiteral("&(?=.)")));
        return QFontMetricsF(button->font()).horizontalAdvance(shown) <= button->width();
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(&control)) {
        const QAbstractItemModel* model = view->model();
        const auto* table = qobject_cast<const QTableView*>(view);
        if (!model || !table)
            return true;
        const QFontMetricsF metrics(view->font());
        for (int column = 0; column < model->columnCount(); ++column) {
            if (table->isColumnHidden(column) || table->columnWidth(column) == 0)
                continue;
            for (int row = 0; row < std::min(model->rowCount(), 40); ++row) {
                const QString text = model->index(row, column).data().toString();
                if (metrics.horizontalAdvance(text) > table->columnWidth(column))
                    return false;
            }
        }
    }
    return true;
}

// One line a control: window, control, its place in the window in device pixels, whether its text
// is whole.
void WriteWindow(QTextStream& out, QWidget& window) {
    const qreal ratio = window.devicePixelRatioF();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->window() != &window || !control->isVisibleTo(&window) ||
            control->objectName().isEmpty() || control->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
        out << window.objectName() << '\t' << control->objectName() << '\t' << std::lround(place.x() * ratio)
            << '\t' << std::lround(place.y() * ratio) << '\t' << std::lround(place.width() * ratio) << '\t'
            << std::lround(place.height() * ratio) << '\t' << (TextIsWhole(*control) ? 1 : 0) << '\n';
    }
}

struct Placement {
    QRect Device;
    bool Whole = true;
};
using Placements = QMap<QString, Placement>; // "window/control" → where, whether whole

struct Scaled {
    Placements Controls;
    QByteArray Pdf;
};

// The windows written by a process of their own at one scale: the scale's name, what it adds to
// the environment and to the command line.
Scaled RunAt(const QString& scale, const QString& folder, const QMap<QString, QString>& variables,
             const QStringList& arguments = {}) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    environment.insert(QString::fromLatin1(DumpVariable), folder + QStringLiteral("/") + scale);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                arguments + QStringList{QStringLiteral("--gtest_also_run_disabled_tests"),
                                        QStringLiteral("--gtest_filter=WindowScale.DISABLED_"
                                                       "WritesEveryWindowAtTheScaleItRunsAt")});
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    Scaled scaled;
    QFile places(folder + QStringLiteral("/") + scale + QStringLiteral(".tsv"));
    EXPECT_TRUE(places.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QByteArray& line : places.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() != 7)
            continue;
        scaled.Controls.insert(
            QString::fromUtf8(cells[0] + '/' + cells[1]),
            {QRect(cells[2].toInt(), cells[3].toInt(), cells[4].toInt(), cells[5].toInt()), cells[6] == "1"});
    }
    QFile pdf(folder + QStringLiteral("/") + scale + QStringLiteral(".pdf"));
    EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The moment of writing is the one part of the file that may differ.
    static const QRegularExpression creation(QStringLiteral("/CreationDate \\([^)]*\\)"));
    scaled.Pdf = QString::fromLatin1(pdf.readAll()).remove(creation).toLatin1();
    return scaled;
}

// Each rectangle at the factor times its place at scale 1, within two device pixels; no text cut
// that is whole at 1; the same printed pages.
void ExpectScaled(const Scaled& one, const Scaled& scaled, double factor) {
    SCOPED_TRACE(factor);
    ASSERT_FALSE(one.Controls.isEmpty());
    EXPECT_EQ(scaled.Controls.keys(), one.Controls.keys());
    for (auto at = one.Controls.cbegin(); at != one.Controls.cend(); ++at) {
        const Placement shown = scaled.Controls.value(at.key());
        const QRect& base = at.value().Device;
        const auto near = [factor](int scaledValue, int baseValue) {
            return std::abs(scaledValue - baseValue * factor) <= 2.0;
        };
        EXPECT_TRUE(near(shown.Device.x(), base.x()) && near(shown.Device.y(), base.y()) &&
                    near(shown.Device.width(), base.width()) && near(shown.Device.height(), base.height()))
            << at.key().toStdString() << " at 1: " << base.x() << "," << base.y() << " " << base.width()
            << "x" << base.height() << "; scaled: " << shown.Device.x() << "," << shown.Device.y() << " "
            << shown.Device.width() << "x" << shown.Device.height();
        if (at.value().Whole) {
            EXPECT_TRUE(shown.Whole) << at.key().toStdString() << " shows its text whole only at 1";
        }
    }
    EXPECT_EQ(scaled.Pdf, one.Pdf) << "the printed pages differ with the screen's scale";
}

} // namespace

// Run only by the test below, in a process of its own at the scale it sets.
TEST(WindowScale, DISABLED_WritesEveryWindowAtTheScaleItRunsAt) {
    const QString target = qEnvironmentVariable(DumpVariable);
    ASSERT_FALSE(target.isEmpty());
    TestWindows windows(true);
    QFile file(target + QStringLiteral(".tsv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    for (const QString& name : TestWindows::Names()) {
        std::unique_ptr<QWidget> window = windows.Open(name);
        ASSERT_NE(window, nullptr);
        // A maximised window fills a screen whose size in logical pixels shrinks with the scale;
        // the comparison is of the same window size at each scale.
        window->setWindowState(Qt::WindowNoState);
        if (window->minimumWidth() != window->maximumWidth())
            window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (name == QStringLiteral("frmTotal")) {
            // The programs of a month: the view with the most figure columns.
            auto* periods = window->findChild<QComboBox*>(QStringLiteral("cboYM"));
            periods->setCurrentIndex(2);
            window->findChild<QListWidget*>(QStringLiteral("lstDay"))->setCurrentRow(2);
        }
        QCoreApplication::processEvents();
        WriteWindow(out, *window);
    }

    ViewChoice view = ViewChoice::Of(ReportView::Kind::MonthTotals);
    const ReportGrid grid = view.Build(*windows.Store, 8000);
    const ReportPrintJob job(grid, {QStringLiteral("月ごとの合計"), QString()},
                             {0, 0, QStringLiteral("ＭＳ Ｐゴシック")}, view.Print());
    std::unique_ptr<QPrinter> pdf = windows.Printers.OpenPrinter(PrinterChoice::PdfTargetName());
    ASSERT_EQ(job.SaveAllPdf(*pdf, target + QStringLiteral(".pdf")), ReportPrintJob::Outcome::Printed);
}

TEST(WindowScale, EveryControlScalesWithTheFactorKeepsItsTextAndPrintsTheSamePages) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto at = [&folder](const QString& factor) {
        return RunAt(factor, folder.path(), {{QStringLiteral("QT_SCALE_FACTOR"), factor}});
    };
    const Scaled one = at(QStringLiteral("1"));
    for (const double factor : {1.5, 2.0})
        ExpectScaled(one, at(QString::number(factor)), factor);
}

// The desktop's own way on X: Xft.dpi, which Qt turns into the scale of the screen.
TEST(WindowScale, UnderAnXServerEveryControlScalesWithXftDpi) {
    VirtualXServer server;
    if (!server.Problem().isEmpty())
        PERUKION_SKIP_FOR_MISSING_PROGRAM(server.Problem().toStdString());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto at = [&](int dpi) {
        EXPECT_TRUE(server.SetDpi(dpi));
        return RunAt(QStringLiteral("dpi%1").arg(dpi), folder.path(),
                     {{QStringLiteral("DISPLAY"), server.Display()}},
                     {QStringLiteral("-platform"), QStringLiteral("xcb")});
    };
    const Scaled one = at(96);
    for (const int dpi : {144, 192})
        ExpectScaled(one, at(dpi), dpi / 96.0);
}
