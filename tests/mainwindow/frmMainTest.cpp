/*
 * Tests the main window through its widgets, over a temporary store, a scripted browser and
 * dialogs that record instead of showing. A test fills the store, builds the window with
 * MakeWindow, clicks, and reads the widgets or what was recorded. The list and the strip above the
 * page are worked out from the store when the window is built and again after a window opened from
 * it returns, so rows must be in place before either moment. The Openers callbacks take the place
 * of those other windows and may change the store as a user would have done there.
 */
#include "../endings/EndingRows.h"

#include "app/InfoPagePanel.h"
#include "app/ServiceList.h"
#include "app/frmMain.h"
#include "credentials/KeyringModule.h"
#include "endings/EndingList.h"
#include "endings/EndingMarks.h"
#include "import/FetchLog.h"
#include "import/ReportFetch.h"
#include "platform/Twips.h"
#include "program/Settings.h"
#include "store/StoreChoices.h"
#include "store/modEncryption.h"
#include "support/DesignedWindow.h"
#include "support/NoKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/ScriptedBrowser.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The full texts in list order, with the key that each entry carries at its end.
QStringList Entries(const QComboBox& list) {
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries.append(list.itemText(i));
    return entries;
}

// Reduces the entries to their keys, so a test can compare which services are listed, and in what
// order, without names and padding.
QStringList Keys(const QComboBox& list) {
    QStringList keys;
    for (const QString& entry : Entries(list))
        keys.append(ServiceList::KeyOfEntry(entry));
    return keys;
}

class frmMainTest : public ::testing::Test {
protected:
    // Keeps a page that never loads from holding up a test for the default limit.
    frmMainTest() { TestSettings.PageTimeoutMs = 300; }

    // Put together anew at each call, so the keyring is the one Secrets points to at that moment.
    // A test that wants another one has to change the pointer before MakeWindow().
    WindowContext Context() { return {*Store, Home.Path(), TestSettings, Dialogs, Browser, *Secrets}; }

    // With no openers given, the callbacks are empty.
    std::unique_ptr<frmMain> MakeWindow(frmMain::Openers openers = {}) {
        return std::make_unique<frmMain>(Context(), std::move(openers));
    }

    // The store lives in Home's folder, so Home is built before it and destroyed after it.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    Settings TestSettings = Settings::Defaults();
    RecordingDialogs Dialogs;
    NoKeyring NoSecrets;
    // A pointer, so that a test can put its own keyring here; that keyring has to outlive the
    // window made with it.
    Keyring* Secrets = &NoSecrets;
    ScriptedBrowser Browser;
};

TEST_F(frmMainTest, EveryControlHasItsCaptionPlaceAndSize) {
    auto window = MakeWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ペルキオン"));
    // The design is given in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips,
    // which would make the window 635 by 445 pixels.
    EXPECT_EQ(window->size(), QSize(Twips::ToPixels(9525), Twips::ToPixels(6675)));
    // Equal limits are what keeps the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    DesignedWindow::ExpectDesignedControls(
        *window,
        {
            {"cmdDataInport", QRect(2160, 120, 2295, 375), QStringLiteral("最新データのダウンロード")},
            {"cmdTotal", QRect(4560, 120, 2295, 375), QStringLiteral("売上表を表示")},
            {"cmdA8Add", QRect(6960, 120, 2295, 375), QStringLiteral("広告名の管理")},
            {"cboAF", QRect(120, 720, 2055, 300), std::nullopt},
            {"cmdOpenSite", QRect(2280, 720, 1455, 375), QStringLiteral("このサイトを開く")},
            {"cmdIDPass", QRect(3840, 720, 1815, 375), QStringLiteral("ID・パスワード管理")},
            {"cmdAllServices", QRect(5760, 720, 1095, 375), QStringLiteral("全サービス")},
            {"cmdSaport", QRect(6960, 720, 2295, 375), QStringLiteral("サポートサイトを開く")},
            {"fraWeb", QRect(120, 1320, 9255, 5175), std::nullopt},
            {"webAdd", QRect(-120, -240, 10215, 6015), std::nullopt},
        });
    DesignedWindow::ExpectControlsApart(*window);
    // The menu's caption is read whole: it is right-aligned and may only grow to the left.
    const QString caption = QStringLiteral("A8ネット専用メニュー\u3000=>");
    const QRect designed = Twips::ToPixelRect(120, 180, 1935, 255);
    QLabel* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), caption);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    // The width depends on the font in use, so it is measured with the label's own font and not
    // compared with a fixed number.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(caption));
    EXPECT_GE(label->x(), 0);
    // Moves the label's left edge back to the designed place and leaves the other edges alone. If
    // the design says 8 and the label starts at 2, the edge moves by 6. Equality then means that
    // top, right and bottom are as designed and only the left edge may have moved.
    EXPECT_EQ(label->geometry().adjusted(designed.left() - label->x(), 0, 0, 0), designed);
    EXPECT_FALSE(window->cboAF->isEditable());
    EXPECT_TRUE(window->fraWeb->title().isEmpty());
    // The frame shows the panel only from 120 twips in and 240 down, and cuts off its edges.
    EXPECT_EQ(window->webAdd->parentWidget(), window->fraWeb);
    EXPECT_FALSE(window->fraWeb->rect().contains(window->webAdd->geometry()));
}

TEST_F(frmMainTest, AFailedDailyFetchIsSaidAboveThePageUntilOneSucceeds) {
    const QString reason = QStringLiteral("ログインできません。\r\nID・パスワードを確認下さい。");
    struct Step {
        FetchLog::Outcome what;
        bool shown;
    };
    // The steps build on each other in one store: each adds an entry to the log and opens a new
    // window, which goes by the latest entry. Failed and Refused show the line, and the import at
    // the end has to take it away although the older failures are still logged.
    const Step steps[] = {{FetchLog::Outcome::NothingNew, false},
                          {FetchLog::Outcome::Failed, true},
                          {FetchLog::Outcome::Refused, true},
                          {FetchLog::Outcome::Imported, false}};
    {
        auto window = MakeWindow();
        // An empty log is no failure.
        EXPECT_TRUE(window->lblFetchState->isHidden());
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(FetchLog::OutcomeName(step.what).toStdString());
        // The reason is made longer than the strip by twenty repeats, so that the line has to be
        // cut. Its line break is kept, to see that the second line still reaches the tooltip.
        FetchLog(*Store).Add({0, QStringLiteral("2005/01/18 09:31:05"), step.what,
                              reason + QStringLiteral(" 長い理由").repeated(20),
                              QStringLiteral("2005/01/17")});
        auto window = MakeWindow();
        QLabel* label = window->lblFetchState;
        EXPECT_EQ(label->objectName(), QStringLiteral("lblFetchState"));
        // The window is not shown in this test, so isVisible() would be false in every step.
        // isHidden() tells the label's own state.
        EXPECT_EQ(!label->isHidden(), step.shown);
        // Checked for the hidden label too: the strip has a fixed place and its coming and going
        // moves nothing. It begins at 1095 and is 225 high, so it ends at 1320, just where the
        // frame begins.
        EXPECT_EQ(label->geometry(), Twips::ToPixelRect(120, 1095, 9255, 225));
        EXPECT_EQ(window->fraWeb->geometry(), Twips::ToPixelRect(120, 1320, 9255, 5175));
        if (!step.shown)
            continue;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_TRUE(label->text().startsWith(
            QStringLiteral("速報の自動取込みができませんでした（2005/01/18 09:31）")));
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("…")));
        // Measured after the cut, so the dots themselves have to fit as well.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_TRUE(label->toolTip().contains(QStringLiteral("ID・パスワードを確認下さい。")));
        EXPECT_TRUE(label->toolTip().endsWith(FetchLog::ByHandHint()));
        EXPECT_TRUE(Dialogs.Messages.isEmpty());
    }
}

// A fetch that had no login names the main window's own button, and its notice goes once the
// login table has given A8 its ID.
TEST_F(frmMainTest, AMissingLoginIsNoLongerSaidOnceItIsSet) {
    FetchLog(*Store).Add({0, QStringLiteral("2005/01/18 09:31:05"), FetchLog::Outcome::Failed,
                          ReportFetch::MissingLoginText(), QString()});
    EXPECT_TRUE(ReportFetch::MissingLoginText().contains(QStringLiteral("【ID・パスワード管理】")));
    frmMain::Openers openers;
    // Takes the place of the password window and stores the login that a user would enter there.
    openers.ShowIDPass = [this](QWidget*) {
        StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                                QStringLiteral("id"), QStringLiteral("pw")});
    };
    auto window = MakeWindow(openers);
    // isVisible() below needs the window itself to be shown.
    window->show();
    EXPECT_TRUE(window->lblFetchState->isVisible());
    // No fetch is logged between the two checks. The failed entry is still the latest one, and the
    // notice goes only because the login it asked for is there now.
    QTest::mouseClick(window->cmdIDPass, Qt::LeftButton);
    EXPECT_TRUE(window->lblFetchState->isHidden());
}

TEST_F(frmMainTest, TheStripTellsTheEndingsWhenNoFetchFailedAndOpensTheirWindow) {
    EndingRows::AddTwo(*Store);
    int opened = 0;
    frmMain::Openers openers;
    // The window marks カードの広告 確認済み.
    openers.ShowEndings = [&](QWidget*) {
        ++opened;
        // Read in the same order in which the strip tells them, so at(1) is カードの広告 and the travel
        // one is left over.
        const QList<Ending> endings = EndingList(*Store, TestSettings.Endings).All();
        EndingMarks::Mark(*Store, {endings.at(1)});
    };
    auto window = MakeWindow(openers);
    QLabel* label = window->lblFetchState;
    ASSERT_FALSE(label->isHidden());
    // The line counts all endings but names the first one only. ほか stands for the others and has
    // to go when a single one is left, as the check after the click shows.
    EXPECT_EQ(label->text(),
              QStringLiteral("終了・変更のお知らせ 2件：旅行の広告（2005/01/20 に終了します）ほか"));
    // The tooltip lists every ending, one to a line, each with its reason.
    EXPECT_EQ(label->toolTip(),
              QStringLiteral("旅行の広告（2005/01/20 に終了します）\n"
                             "カードの広告（状態が『契約中』から『提携解除』に変わりました（2005/01/10））"));
    // Blue for endings, red for a failed fetch: the colour tells the two uses of the strip apart.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Told in the strip only: no box at start.
    EXPECT_TRUE(Dialogs.Messages.isEmpty());

    // Once the window closes, the strip tells what is left.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(label->text(),
              QStringLiteral("終了・変更のお知らせ 1件：旅行の広告（2005/01/20 に終了します）"));

    // A failed fetch takes the strip, and a click there opens nothing.
    FetchLog(*Store).Add({0, QStringLiteral("2005/01/18 09:31:05"), FetchLog::Outcome::Failed,
                          QStringLiteral("ログインできません。"), QStringLiteral("2005/01/17")});
    // The new window reads the log as it is built. The old one is destroyed by the assignment
    // together with its label, so the pointer has to be fetched again.
    window = MakeWindow(openers);
    label = window->lblFetchState;
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("速報の自動取込みができませんでした")));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QTest::mouseClick(label, Qt::LeftButton);
    // Still one from before. The remaining ending is in the store, but while a failure is shown a
    // click must not open a window about something else.
    EXPECT_EQ(opened, 1);
}

// From the keyboard the strip is the stop after the support button while it opens the endings, and
// Enter, Space or a screen reader's press opens them as a click does; a failed fetch's line is no
// stop and reads as a label.
TEST_F(frmMainTest, TheEndingsStripIsATabStopThatEnterSpaceAndAScreenReaderPress) {
    EndingRows::AddTwo(*Store);
    int opened = 0;
    frmMain::Openers openers;
    // Marks nothing as seen, so both endings stay and the strip can be pressed again and again.
    openers.ShowEndings = [&](QWidget*) { ++opened; };
    auto window = MakeWindow(openers);
    window->show();
    window->activateWindow();
    // Focus goes only to widgets of the active window. Without this wait the focus checks could
    // fail for reasons that have nothing to do with the strip.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLabel* strip = window->lblFetchState;
    // One pixel more on each side, hence two more in width and height, so that a frame drawn just
    // around the strip is in the picture.
    const QRect around(strip->pos() - QPoint(1, 1), strip->size() + QSize(2, 2));
    // Taken before the strip has the focus, to compare with the picture taken after.
    const QImage unfocused = window->grab(around).toImage();

    // Starting from the button next to it, a single Tab shows that the strip is the very next
    // stop.
    window->cmdSaport->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->cmdSaport, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), strip);
    EXPECT_NE(window->grab(around).toImage(), unfocused) << "the focus shows on the strip";
    QTest::keyClick(strip, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    QTest::keyClick(strip, Qt::Key_Space);
    EXPECT_EQ(opened, 2);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name),
              QStringLiteral("終了・変更のお知らせ 2件：旅行の広告（2005/01/20 に終了します）ほか"));
    // The line itself may be cut, so the whole list is handed to the screen reader as the
    // description.
    EXPECT_EQ(accessible->text(QAccessible::Description), strip->toolTip());
    EXPECT_TRUE(accessible->state().focusable);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press need not have reached the opener when doAction() returns, so this waits for the
    // count to change.
    QTRY_COMPARE(opened, 3);
    QTest::keyClick(strip, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->webAdd);

    FetchLog(*Store).Add({0, QStringLiteral("2005/01/18 09:31:05"), FetchLog::Outcome::Failed,
                          QStringLiteral("ログインできません。"), QStringLiteral("2005/01/17")});
    // The log is read when a window is built, so the failure added above needs a new one. Both
    // endings are still stored and only give way to it.
    window = MakeWindow(openers);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(window->lblFetchState->isVisible());
    window->cmdSaport->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->cmdSaport, Qt::Key_Tab);
    // One Tab now goes from the button straight to the page, past the strip.
    EXPECT_EQ(QApplication::focusWidget(), window->webAdd);
    accessible = QAccessible::queryAccessibleInterface(window->lblFetchState);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    // Having no action interface and having one without actions are equally good: in both cases
    // there is nothing to press.
    EXPECT_TRUE(accessible->actionInterface() == nullptr ||
                accessible->actionInterface()->actionNames().isEmpty());
    // Sent straight to the label, which Tab would not reach, to show that the key itself does
    // nothing there.
    QTest::keyClick(window->lblFetchState, Qt::Key_Return);
    EXPECT_EQ(opened, 3);
}

TEST_F(frmMainTest, ALongEndingsLineIsElidedWithTheWholeListBehindIt) {
    EndingRows::AddTwo(*Store);
    // Makes the name 12 times 8, that is 96 characters long, too long for the strip in any case.
    Store->Run(QStringLiteral("UPDATE TProgramMaster SET ProName = ? WHERE ProID = 'p1'"),
               {QStringLiteral("とても長い広告名").repeated(12)});
    auto window = MakeWindow();
    QLabel* label = window->lblFetchState;
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("…")));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    // Only the line is cut; the tooltip keeps the name whole.
    EXPECT_TRUE(label->toolTip().contains(QStringLiteral("とても長い広告名").repeated(12)));
}

TEST_F(frmMainTest, ThePanelsTextLiesInsideWhatTheFrameShows) {
    auto window = MakeWindow();
    window->show();
    InfoPagePanel& panel = *window->webAdd;
    // The panel is larger than its frame and starts outside it. This is where the panel's text
    // area begins in the frame's coordinates, the ones the check needs.
    const QPoint origin = panel.viewport()->mapTo(window->fraWeb, QPoint(0, 0));
    int lines = 0;
    for (QTextBlock block = panel.document()->begin(); block.isValid(); block = block.next()) {
        const QPointF blockTop = panel.document()->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < block.layout()->lineCount(); ++i, ++lines) {
            // A line's place is relative to its block and the block's to the document, so both
            // offsets are added. naturalTextRect() covers the text alone and not the full line
            // width, whose empty end may lie outside the frame.
            const QRectF line = block.layout()->lineAt(i).naturalTextRect().translated(blockTop + origin);
            EXPECT_TRUE(QRectF(window->fraWeb->rect()).contains(line)) << block.text().toStdString();
        }
    }
    // Without a minimum, a panel with no text would pass, since the loop would have nothing to
    // check.
    EXPECT_GE(lines, 5);
}

TEST_F(frmMainTest, ListsTheServicesWithALoginIdInSortOrder) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("valuecom"), QStringLiteral("バリューコマース"), 3,
                                            QStringLiteral("v")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 2,
                                            std::nullopt, QStringLiteral("p")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("acctrade"), QStringLiteral("アクセストレード"), 4,
                                            QString(), QStringLiteral("p")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("googlead"), QStringLiteral("Googleアドセンス"), 0,
                                            QStringLiteral("g")});
    // Written with plain SQL, so that the column holds exactly three blanks, which must count as
    // no ID just like Null and the empty text above.
    Store->Run(QStringLiteral("INSERT INTO TAfiliateIDPass (AFID, AFName, sort, ID) VALUES ('amazonecom', "
                              "'Amazon.com', 5, '   ')"));

    auto window = MakeWindow();
    // The rows were added out of order, with sort values 3, 1, 2, 4 and 0. Those with an ID remain
    // as 0, 1 and 3; a password without an ID does not bring a service into the list.
    EXPECT_EQ(Keys(*window->cboAF), (QStringList{"googlead", "a8net", "valuecom"}));
    // The key follows the name after 50 blanks. They push it out of the visible part, and it is
    // still there to be read back.
    EXPECT_EQ(window->cboAF->itemText(1),
              QStringLiteral("A8ネット") + QString(50, u' ') + QStringLiteral("a8net"));
    // The first service is chosen from the start, so the button has something to open without a
    // choice by the user.
    EXPECT_EQ(window->cboAF->currentIndex(), 0);
    EXPECT_TRUE(window->cboAF->isEnabled());
    EXPECT_TRUE(window->cmdOpenSite->isEnabled());
}

TEST_F(frmMainTest, TheOpenListKeepsTheKeysOutOfSight) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("googlead"), QStringLiteral("Googleアドセンス"), 1,
                                            QStringLiteral("g")});
    auto window = MakeWindow();
    window->show();
    // The list's sizes mean something only once the window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->cboAF->showPopup();
    QWidget* popup = window->cboAF->view()->window();
    ASSERT_TRUE(popup->isVisible());
    // A list that grew to the width of its entries would bring the keys into view.
    EXPECT_LE(popup->width(), window->cboAF->width());
    const QString key = QStringLiteral("googlead");
    const QString entry = window->cboAF->itemText(0);
    // Measures everything in front of the key, so it gives the place where the key's first letter
    // would be drawn. If that lies beyond the width of the view, no part of the key can be seen.
    const int keyLeft =
        window->cboAF->view()->fontMetrics().horizontalAdvance(entry.left(entry.size() - key.size()));
    EXPECT_GT(keyLeft, window->cboAF->view()->viewport()->width());
    window->cboAF->hidePopup();
}

TEST_F(frmMainTest, TheKeyComesBackFromTheEntryWhateverTheNamesLength) {
    // Names of 0, 2 and 40 characters with keys of 5 and 20 make six entries, so cutting the key
    // out again may not count on either length.
    for (const QString& name : {QString(), QStringLiteral("A8"), QString(40, u'名')}) {
        for (const QString& key : {QStringLiteral("a8net"), QString(20, u'k')})
            EXPECT_EQ(ServiceList::KeyOfEntry(ServiceList::EntryText(name, key)), key);
    }
}

TEST_F(frmMainTest, WithoutAnyLoginIdTheListAndItsButtonAreDisabledAndAClickDoesNothing) {
    // Has a password but no ID, and the ID alone decides whether a service is listed.
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            std::nullopt, QStringLiteral("p")});
    auto window = MakeWindow();
    EXPECT_EQ(window->cboAF->count(), 0);
    EXPECT_FALSE(window->cboAF->isEnabled());
    EXPECT_FALSE(window->cmdOpenSite->isEnabled());
    window->cmdOpenSite->click(); // a disabled button's signal still reaches the handler
    EXPECT_EQ(Browser.Creates, 0);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(frmMainTest, ButtonsOpenTheirWindowsAndTheListFollowsTheLoginTable) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a")});
    StoreRows::Add(*Store,
                   StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 2, std::nullopt});
    QStringList opened;
    // Set only after the window exists. The openers are made earlier and therefore refer to this
    // variable instead of copying its value.
    frmMain* shown = nullptr;
    // Makes a callback that notes its name, checks that it got the main window as parent and then
    // makes the change a user could have made there. name and change are copied because the
    // callback is used after this call has ended; the two variables of the test are shared by
    // reference.
    const auto opener = [&](const char* name, std::function<void()> change = {}) {
        return [&opened, &shown, name, change](QWidget* parent) {
            opened.append(QString::fromLatin1(name));
            EXPECT_EQ(parent, shown);
            if (change)
                change();
        };
    };
    frmMain::Openers openers;
    openers.ShowIDPass = opener("frmIDPass", [this] {
        Store->Run(QStringLiteral("UPDATE TAfiliateIDPass SET ID = NULL WHERE AFID = 'a8net'"));
        // The store keeps IDs scrambled, so an UPDATE that goes past StoreRows has to scramble the
        // value itself.
        Store->Run(QStringLiteral("UPDATE TAfiliateIDPass SET ID = ? WHERE AFID = 'janet'"),
                   {*modEncryption::ScrambleText(QStringLiteral("j"))});
    });
    // The new service has sort value 0 and so has to appear in front of janet, not at the end.
    openers.ShowInport = opener("frmInport", [this] {
        StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("valuecom"),
                                                QStringLiteral("バリューコマース"), 0, QStringLiteral("v")});
    });
    openers.ShowTotal = opener("frmTotal");
    openers.ShowAllServices = opener("frmAllServices");
    auto window = MakeWindow(openers);
    shown = window.get();
    EXPECT_FALSE(window->cmdA8Add->isEnabled());
    EXPECT_EQ(Keys(*window->cboAF), QStringList{"a8net"});

    QTest::mouseClick(window->cmdIDPass, Qt::LeftButton);
    // The opener took a8net's ID away and gave janet one. The list shows both changes at once, so
    // it was read again after the window returned.
    EXPECT_EQ(Keys(*window->cboAF), QStringList{"janet"});
    QTest::mouseClick(window->cmdDataInport, Qt::LeftButton);
    EXPECT_EQ(Keys(*window->cboAF), (QStringList{"valuecom", "janet"}));
    QTest::mouseClick(window->cmdTotal, Qt::LeftButton);
    QTest::mouseClick(window->cmdAllServices, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{"frmIDPass", "frmInport", "frmTotal", "frmAllServices"}));
}

TEST_F(frmMainTest, TheSupportButtonHandsThePageToTheDefaultBrowser) {
    auto window = MakeWindow();
    QTest::mouseClick(window->cmdSaport, Qt::LeftButton);
    // The page goes to the system's own browser through the dialogs, and the scripted browser is
    // not asked for a window at all.
    EXPECT_EQ(Dialogs.OpenedUrls, QStringList{TestSettings.SupportPageUrl()});
    EXPECT_EQ(Browser.Creates, 0);
}

TEST_F(frmMainTest, WithoutAUsableBrowserThePageOpensInTheDefaultOneAndTheUserIsToldWhatToDo) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 1,
                                            QStringLiteral("j"), QStringLiteral("secret")});
    auto window = MakeWindow();
    const QString pageUrl = TestSettings.FindLoginForm(QStringLiteral("janet"))->PageUrl;
    const QString leftOpen = QStringLiteral("このプログラム用の Firefox が開いたままです。");
    // None found: how to get or name one. Found but held by a Firefox left open: only that
    // remedy, not the advice to install or name a browser.
    for (const bool found : {false, true}) {
        SCOPED_TRACE(found ? "found but unusable" : "none found");
        // No window is prepared in either pass, so neither launch gets one. The reason alone
        // decides whether the browser counts as missing or as held up.
        Browser.UnusableReason = found ? leftOpen : QString();
        // The recorded lists only grow, so the first pass has to be cleared away before the second
        // is counted.
        Dialogs.OpenedUrls.clear();
        Dialogs.Messages.clear();
        QTest::mouseClick(window->cmdOpenSite, Qt::LeftButton);
        EXPECT_EQ(Dialogs.OpenedUrls, QStringList{pageUrl});
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        const QString& text = Dialogs.Messages[0].Text;
        EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
        // Compared with !found: in the first pass both pieces of advice must be there, in the
        // second neither may be.
        EXPECT_EQ(text.contains(QStringLiteral("[Browser]\r\nPath=")), !found) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("が必要です")), !found) << text.toStdString();
        EXPECT_TRUE(text.contains(Browser.Error())) << text.toStdString();
        // The stored password must not get into the message.
        EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    }
}

TEST_F(frmMainTest, ASecondClickWhileTheFirstPageLoadsOpensItsOwnWindowAndBothComplete) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id"), QStringLiteral("a8-pw")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 2,
                                            QStringLiteral("ja-id"), QStringLiteral("ja-pw")});
    auto window = MakeWindow();
    QSignalSpy finished(window.get(), &frmMain::SiteLaunchFinished);

    // Windows are handed out in the order they were added: the first goes to a8net and the second
    // to janet, whose launch starts later.
    std::shared_ptr<ScriptedWindow> first = Browser.AddWindow({{"login", ""}, {"passwd", ""}});
    std::shared_ptr<ScriptedWindow> second = Browser.AddWindow({{"id", ""}, {"pass", ""}});
    first->Login.LoadMs = 200;
    // Runs while the first launch waits for its page. Index 1 is janet, and the click starts her
    // launch inside the first one, so the window has to cope with being used again before its own
    // click handler has returned.
    first->Login.WhileLoading = [&window] {
        window->cboAF->setCurrentIndex(1);
        QTest::mouseClick(window->cmdOpenSite, Qt::LeftButton);
    };
    // The click returns only when the launch has ended, and with it the one nested inside. So the
    // checks below need no wait.
    QTest::mouseClick(window->cmdOpenSite, Qt::LeftButton);

    EXPECT_EQ(Browser.Creates, 2);
    EXPECT_EQ(first->Writes, (QStringList{"login=a8-id", "passwd=a8-pw"}));
    EXPECT_EQ(second->Writes, (QStringList{"id=ja-id", "pass=ja-pw"}));
    ASSERT_EQ(finished.size(), 2);
    for (const QList<QVariant>& signal : finished)
        EXPECT_EQ(signal[0].value<SiteLauncher::Result>().Kind, SiteLauncher::Outcome::Filled);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(frmMainTest, ClosingTheWindowEndsALaunchThatStillWaits) {
    // Far longer than the test may take, so that only the closing can end the launch.
    TestSettings.PageTimeoutMs = 60000;
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id")});
    auto window = MakeWindow();
    window->show();
    QSignalSpy finished(window.get(), &frmMain::SiteLaunchFinished);
    std::shared_ptr<ScriptedWindow> page = Browser.AddWindow({{"login", ""}});
    page->Login.Loads = false;
    // Closes the window from within its own launch. Closing does not destroy it here, as the test
    // still owns it, so the launch can finish and send its signal.
    page->Login.WhileLoading = [&window] { window->close(); };
    QTest::mouseClick(window->cmdOpenSite, Qt::LeftButton);
    // A cancelled launch reports its end as well, and just once.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<SiteLauncher::Result>().Kind, SiteLauncher::Outcome::Cancelled);
    EXPECT_TRUE(page->Writes.isEmpty());
}

TEST_F(frmMainTest, ALaunchThatStopsSaysWhy) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id")});
    auto window = MakeWindow();
    std::shared_ptr<ScriptedWindow> page = Browser.AddWindow({{"login", ""}});
    // Differs from the origin of a8net's configured page. The message has to name both sites, so
    // that the user can judge the move.
    page->Login.Origin = QStringLiteral("http://127.0.0.1:9");
    QTest::mouseClick(window->cmdOpenSite, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(
        Dialogs.Messages[0].Text,
        QStringLiteral(
            "ページが設定されたサイト（https://www.a8.net）から別のサイト（http://127.0.0.1:9）に移りまし"
            "た。\r\nIDとパスワードは入力も送信もしていません。"));
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("ログインのページ"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
    // Bears out what the message promises: nothing was typed into the page.
    EXPECT_TRUE(page->Writes.isEmpty());
}

TEST_F(frmMainTest, TakesThePanelThatStartUpMade) {
    auto panel = std::make_unique<InfoPagePanel>(Dialogs);
    // Taken before the move below, which leaves panel empty.
    InfoPagePanel* made = panel.get();
    frmMain window(Context(), {}, std::move(panel));
    EXPECT_EQ(window.webAdd, made);
    // The panel is moved into the frame, so from here on the frame owns and deletes it.
    EXPECT_EQ(made->parentWidget(), window.fraWeb);
    // The same place as for a panel that the window makes itself, so its origin makes no
    // difference to the layout.
    EXPECT_EQ(made->geometry(), Twips::ToPixelRect(-120, -240, 10215, 6015));
}

TEST_F(frmMainTest, APasswordTheKeyringCannotGiveIsToldAfterOnlyTheIdWasFilled) {
    // No session bus, and the passwords were moved into the keyring earlier.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/perukion-test-bus");
    // Declared before the window, so that it is destroyed after it.
    KeyringModule keyring(KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR)));
    // Has to come before MakeWindow(), which hands over the keyring that the pointer names at that
    // moment.
    Secrets = &keyring;
    StoreChoices(*Store).Save(QStringLiteral("PasswordPlace"), QStringLiteral("keyring"));
    StoreChoices(*Store).StoreId();
    // The row holds no password, as it would after a move into the keyring.
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id")});
    auto window = MakeWindow();
    std::shared_ptr<ScriptedWindow> page = Browser.AddWindow({{"login", ""}, {"passwd", ""}});
    QTest::mouseClick(window->cmdOpenSite, Qt::LeftButton);

    // The missing password keeps neither the page from opening nor the ID from being filled; the
    // password field is not touched.
    EXPECT_EQ(page->Writes, QStringList{QStringLiteral("login=a8-id")});
    // One message covers both things the user has to know: what was filled and why the rest was
    // not.
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("キーリングを使えません"));
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("ログインIDだけを入力しました")));
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("Secret Service")));
}

} // namespace
