/*
 * Checks that the openers show the right modal window, recognised by its object name. An opener
 * does not return while its window is open, so the tests queue a zero-delay timer first: it fires
 * inside that window's event loop, reads the name and closes the window, which lets the opener
 * return.
 */
#include "app/WindowOpeners.h"
#include "program/Settings.h"
#include "reports/ReportGrid.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Notes the modal window that opens and closes it again.
QString OpenAndClose(const std::function<void()>& open) {
    QString shown;
    // Must be queued before open(), which comes back only once the window has closed. If no modal
    // window is up when it fires, the name stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    open();
    return shown;
}

} // namespace

TEST(WindowOpeners, EachButtonOfTheMainWindowOpensItsWindow) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    RecordingDialogs dialogs;
    NoKeyring keyring;
    ScriptedBrowser browsers;
    WindowOpeners openers({*store, home.Path(), home.AppSettings(), dialogs, browsers, keyring});
    QWidget parent;
    EXPECT_EQ(OpenAndClose([&] { openers.ShowInport(&parent); }), QStringLiteral("frmInport"));
    EXPECT_EQ(OpenAndClose([&] { openers.ShowTotal(&parent); }), QStringLiteral("frmTotal"));
    EXPECT_EQ(OpenAndClose([&] { openers.ShowA8Add(&parent); }), QStringLiteral("frmA8Add"));
    EXPECT_EQ(OpenAndClose([&] { openers.ShowIDPass(&parent); }), QStringLiteral("frmIDPass"));
    ReportGrid grid;
    grid.Reset(1, 2, 0);
    grid.SetText(0, 0, QStringLiteral("年月"));
    EXPECT_EQ(OpenAndClose([&] {
                  openers.ShowPrint(&parent, grid, QStringLiteral("月ごとの合計"), QString(), PrintColumns{});
              }),
              QStringLiteral("frmPrint"));
}

TEST(WindowOpeners, TheImportWindowOpensTheLoginTable) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    RecordingDialogs dialogs;
    NoKeyring keyring;
    ScriptedBrowser browsers;
    WindowOpeners openers({*store, home.Path(), home.AppSettings(), dialogs, browsers, keyring});
    QString inner;
    QTimer::singleShot(0, [&inner] {
        QWidget* import = QApplication::activeModalWidget();
        ASSERT_TRUE(import);
        auto* button = import->findChild<QPushButton*>(QStringLiteral("cmdIDPass"));
        ASSERT_TRUE(button);
        // Queued before the click for the same reason, one level deeper: click() does not return
        // until the login table has closed. The import window is closed after the table, and even
        // when no table came up, so that ShowInport can return.
        QTimer::singleShot(0, [&inner, import] {
            QWidget* table = QApplication::activeModalWidget();
            inner = table ? table->objectName() : QString();
            if (table)
                table->close();
            import->close();
        });
        button->click();
    });
    QWidget parent;
    openers.ShowInport(&parent);
    EXPECT_EQ(inner, QStringLiteral("frmIDPass"));
}
