/*
 * Opens each window of the program and drives it by keyboard, comparing the result with a table of
 * expected Tab stops. One parameterised test does it all: it keeps the stops that are enabled,
 * checks accessible names, tabs forward through one full round and back again, then presses Enter
 * and last Escape. The order matters, since both rounds end on the first stop, where Enter must
 * go, and either of the last two keys may close the window.
 */
#include "TestWindows.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What each window's keyboard table says: its Tab stops in order and whether Escape closes it.
struct WindowKeys {
    const char* Window;
    // Object names, and complete: a control that takes Tab but is not listed breaks the comparison
    // of the forward round.
    QStringList Order;
    bool EscapeCloses;
};

// Each parameter gets a fixture of its own, so a window starts from a fresh store and folder. The
// window is a local of the test body and is gone before the store it was opened over.
class WindowKeysTest : public ::testing::TestWithParam<WindowKeys> {
protected:
    TestWindows Windows;
};

QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// The controls of the window as the program names them, in frames too, not the parts that Qt's
// compound widgets make for themselves.
QList<QWidget*> NamedControls(QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // findChildren also goes down into dialogs that have this window as parent; comparing
        // window() leaves those out. isVisibleTo leaves out a control that sits in a hidden frame.
        if (child->window() == &window && child->isVisibleTo(&window) && !child->objectName().isEmpty() &&
            !child->objectName().startsWith(QStringLiteral("qt_")))
            controls.append(child);
    }
    return controls;
}

TEST_P(WindowKeysTest, TabVisitsTheTableOrderOnceEscapeClosesAndEveryControlHasAName) {
    const WindowKeys& keys = GetParam();
    std::unique_ptr<QWidget> window = Windows.Open(QString::fromLatin1(keys.Window));
    ASSERT_NE(window, nullptr);
    window->show();
    window->activateWindow();
    // Key focus needs an active window; without this wait focusWidget could still be null when the
    // first key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QStringList enabled;
    for (const QString& name : keys.Order) {
        const auto* control = window->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        // A listed stop must exist even when it is disabled or hidden, but only one that can take
        // the focus now is expected in the round. frmMain lists ten, so at least eight must pass.
        if (control->isEnabled() && control->isVisible())
            enabled << name;
    }
    // Only a window that waits has no stop; every other one has most of its stops enabled.
    EXPECT_GE(enabled.size(), keys.Order.size() - 2);

    for (QWidget* control : NamedControls(*window)) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << control->objectName().toStdString() << " has no accessible name";
    }

    if (!enabled.isEmpty()) {
        // The control and a few pixels round it, where a style draws the focus.
        const auto looks = [&window](const QString& name) {
            const QWidget* control = window->findChild<QWidget*>(name);
            const QRect place(control->mapTo(window.get(), QPoint(0, 0)), control->size());
            return window->grab(place.adjusted(-3, -3, 3, 3)).toImage();
        };
        window->findChild<QWidget*>(enabled.first())->setFocus(Qt::TabFocusReason);
        QStringList forward{FocusName()};
        QStringList unmarked;
        for (int step = 0; step < enabled.size(); ++step) {
            // The remainder closes the ring: with stops A, B, C the steps expect B, C and then A,
            // so forward becomes A, B, C, A.
            const QString next = enabled.at((step + 1) % enabled.size());
            const QImage before = looks(next);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << FocusName();
            // A single stop keeps the focus through Tab and looks the same before and after, hence
            // the size test.
            if (enabled.size() > 1 && looks(next) == before)
                unmarked << next;
        }
        EXPECT_EQ(forward, enabled + QStringList{enabled.first()});
        EXPECT_TRUE(unmarked.isEmpty()) << "no sign of the focus on " << unmarked.join(u' ').toStdString();
        QStringList backward;
        for (int step = 0; step < enabled.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            // Going back from A the focus lands on C, B, A; prepending turns that into A, B, C,
            // which compares directly with the table order.
            backward.prepend(FocusName());
        }
        EXPECT_EQ(backward, enabled);
        // No window has a default button: Enter on the first stop (閉じる in several) presses
        // nothing, except in the password prompt, whose Enter confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(window->isVisible(), keys.Window != std::string("frmLogin"));
        if (!window->isVisible())
            return;
    }

    // frmWait has no stops, so there may be no focused control; the key then goes to the window
    // itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_EQ(!window->isVisible(), keys.EscapeCloses);
}

const QStringList Inport{"cmdOpenA8",     "cmdIDPass",     "cmdInputDate", "cmdSelectFile",
                         "cmdDataInport", "cmdUndoImport", "cmdUnload"};

// The last argument names each case after its window, so a test filter can pick one; the names
// must therefore differ and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryWindow, WindowKeysTest,
    ::testing::Values(
        WindowKeys{"frmMain",
                   {"cmdDataInport", "cmdTotal", "cmdA8Add", "cboAF", "cmdOpenSite", "cmdIDPass",
                    "cmdAllServices", "cmdSaport", "lblFetchState", "webAdd"},
                   false},
        WindowKeys{"frmInport", Inport, true},
        WindowKeys{"frmTotal",
                   {"cmdUnload", "cmdPrint", "cmdChart", "cmdExport", "cmdEndings", "cboYM", "lstDay",
                    "msgList", "cmdURL", "txtURL", "txtData"},
                   true},
        WindowKeys{"frmIDPass", {"msgList", "cmdLoginPass", "cmdUnload"}, true},
        WindowKeys{
            "frmActPass", {"txtOldPass", "txtNewPass_0", "txtNewPass_1", "cmdPassword", "cmdUnload"}, true},
        WindowKeys{"frmLogin", {"txtPass", "Command1", "Command2"}, true},
        WindowKeys{"frmA8Add",
                   {"txtSerchWords", "cmdSerch_0", "cmdSerch_1", "optSerch_0", "treList", "msgList", "cmdURL",
                    "txtURL", "txtComment", "txtNameEdit", "cmdNameEdit"},
                   true},
        WindowKeys{"frmPrint",
                   {"cmdUnload", "cmdPrintAll", "cboSize", "cboMuki", "cboFont", "cmdPrint", "cboPrinter",
                    "hscPage", "vscBar", "hscBar"},
                   true},
        WindowKeys{
            "frmAllServices",
            {"optMonths", "cmdOtherImport", "cmdPrint", "cmdChart", "cmdExport", "msgList", "msgDetail"},
            true},
        WindowKeys{"frmEndings",
                   {"cmdUnload", "cmdSeen", "cmdShowAll", "cmdPrint", "cmdChart", "cmdExport", "msgList"},
                   true},
        WindowKeys{"frmOtherImport",
                   {"cboService", "cmdSelectFile", "msgPreview", "cboDate", "cboDateFormat", "cboConfirmDate",
                    "cboName", "cboReward", "cboSales", "cboStatus", "txtConfirmed", "txtPending",
                    "txtRejected", "cboResultID", "txtCurrency", "cmdImport", "cmdClose"},
                   true},
        WindowKeys{"frmChart", {"cmdSaveImage", "picChart"}, true}, WindowKeys{"frmWait", {}, false}),
    [](const ::testing::TestParamInfo<WindowKeys>& info) { return std::string(info.param.Window); });

} // namespace
