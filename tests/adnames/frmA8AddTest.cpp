/*
 * Drives the ad-name window with real clicks and keys on a temporary store filled by
 * ProgramFixture, and checks what it shows, searches and saves. The fixture's helpers do the
 * user's part: Click selects a tree node, Search and Rename fill a box and press its button.
 * Results are read from the window's own controls, from the store, and from RecordingDialogs,
 * which collects messages, beeps and opened addresses. The label lblProID tells which program is
 * shown; that can differ from the selected node, and several tests rest on this difference.
 */
#include "adnames/frmA8Add.h"
#include "ProgramFixture.h"
#include "platform/Twips.h"
#include "store/DescriptionFiles.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Longer than its box at the window's design size.
const QString P1Url = QStringLiteral("https://example.test/p1?campaign=spring&source=perukion");

// The sample store with P1's description file, and the window open on it.
class AdNamesWindow : public ::testing::Test {
protected:
    // P1's description file is written before the window opens. P2 to P5 get none, so tests can
    // use them for a program without a file or write their own.
    void SetUp() override {
        Store = Home.OpenStore();
        ProgramFixture::AddSample(*Store);
        ASSERT_FALSE(DescriptionFiles::Write(Home.Path(), QStringLiteral("A001"), QStringLiteral("P1"), P1Url,
                                             QStringLiteral("a\r\nb")));
        Window = std::make_unique<frmA8Add>(*Store, Home.Path(), Dialogs);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    // Selects a node as a user would, with a mouse click. The parents are opened and the node
    // scrolled into view first, because a node that is folded away or out of sight has no place in
    // the viewport to click on.
    void Click(const QString& key) {
        QTreeWidgetItem* item = Window->FindNode(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        Window->treList->scrollToItem(item);
        QTest::mouseClick(Window->treList->viewport(), Qt::LeftButton, {},
                          Window->treList->visualItemRect(item).center());
        // Stops here if the click landed elsewhere, so that later checks do not speak about
        // another node.
        ASSERT_EQ(Window->treList->currentItem(), item);
    }

    // The key is read from the item's data at Qt::UserRole + 1, the same key FindNode is asked
    // for; it is empty when nothing is selected.
    QString SelectedKey() const {
        const QTreeWidgetItem* item = Window->treList->currentItem();
        return item ? item->data(0, Qt::UserRole + 1).toString() : QString();
    }

    // Column 0 of the grid holds the labels and column 1 the values; a cell that was never filled
    // reads as empty.
    QString Value(int row) const {
        const QTableWidgetItem* cell = Window->msgList->item(row, 1);
        return cell ? cell->text() : QString();
    }

    QStringList Values() const {
        QStringList values;
        for (int row = 0; row < 6; ++row)
            values.append(Value(row));
        return values;
    }

    // Button 0 searches down the tree and button 1 up, both starting from the selected node.
    void Search(const QString& words, int button) {
        Window->txtSerchWords->setText(words);
        QTest::mouseClick(Window->cmdSerch[static_cast<std::size_t>(button)], Qt::LeftButton);
    }

    // Replaces the whole text of the name box and presses the button, without selecting a program
    // first; which one is renamed depends on what the window shows.
    void Rename(const QString& typed) {
        Window->txtNameEdit->setPlainText(typed);
        QTest::mouseClick(Window->cmdNameEdit, Qt::LeftButton);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the dialogs and the store it was given, and the folder goes last.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store;
    RecordingDialogs Dialogs;
    std::unique_ptr<frmA8Add> Window;
};

TEST_F(AdNamesWindow, OpensMaximisedWithTheClosedTreeAndTheDetailLabels) {
    EXPECT_EQ(Window->objectName(), QStringLiteral("frmA8Add"));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("広告名の管理"));
    EXPECT_TRUE(Window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(Window->windowFlags() & Qt::WindowMinimizeButtonHint);
    std::vector<DesignedControl> controls;
    for (const char* name :
         {"txtSerchWords", "cmdSerch_0", "cmdSerch_1", "optSerch_0", "optSerch_1", "treList", "msgList",
          "cmdURL", "txtURL", "Label1_0", "Label1_3", "txtComment", "txtNameEdit", "cmdNameEdit", "lblProID"})
        controls.push_back({QString::fromLatin1(name), std::nullopt, std::nullopt});
    DesignedWindow::ExpectDesignedControls(*Window, controls);
    DesignedWindow::ExpectControlsApart(*Window, {{"optSerch_0", "optSerch_1"},
                                                  {"optSerch_1", "msgList"},
                                                  {"Label1_0", "txtComment"},
                                                  {"Label1_1", "Label1_2"}});
    // The hint and the length note show whole in any font, from their designed corners, in the
    // free space below or beside them (apart from every other control, as above).
    for (const auto& [label, corner] : {std::pair{Window->Label1[2], QPoint(6960, 4560)},
                                        std::pair{Window->Label1[3], QPoint(8520, 5760)}}) {
        SCOPED_TRACE(label->text().toStdString());
        // Only the corner is compared, so the rectangle is converted with no size; the label's
        // size may follow the font.
        EXPECT_EQ(label->pos(), Twips::ToPixelRect(corner.x(), corner.y(), 0, 0).topLeft());
        // A wrapped label has to be high enough for its text at its present width, while a single
        // line has to be wide enough for it.
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        else
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->width());
    }
    EXPECT_EQ(Window->cmdSerch[0]->text(), QStringLiteral("検索（下へ）"));
    EXPECT_TRUE(Window->optSerch[0]->isChecked());
    // The label is hidden but still carries the ID of the program shown; empty means that none has
    // been shown yet.
    EXPECT_FALSE(Window->lblProID->isVisible());
    EXPECT_TRUE(Window->lblProID->text().isEmpty());

    ASSERT_EQ(Window->treList->topLevelItemCount(), 2);
    QTreeWidgetItem* category = Window->FindNode(QStringLiteral("cate1"));
    QTreeWidgetItem* advertiser = Window->FindNode(QStringLiteral("cate1_A001"));
    QTreeWidgetItem* program = Window->FindNode(QStringLiteral("P2"));
    EXPECT_EQ(Window->treList->topLevelItem(0), category);
    EXPECT_EQ(advertiser->parent(), category);
    EXPECT_EQ(advertiser->childCount(), 2);
    EXPECT_EQ(program->parent(), advertiser);
    EXPECT_EQ(program->text(0), QStringLiteral("旅行ツアー"));
    // A001 has programs in both categories, so it has one node under each, told apart by the
    // category in the key.
    EXPECT_EQ(Window->FindNode(QStringLiteral("cate2_A001"))->text(0), QStringLiteral("アドA"));
    EXPECT_FALSE(category->isExpanded());
    EXPECT_FALSE(Window->imgList.value(QStringLiteral("FOpen")).isNull());
    // The cache key identifies an image, so differing keys show that the open and closed folders
    // are different pictures and that the icon checks below can tell them apart.
    EXPECT_NE(Window->imgList.value(QStringLiteral("FOpen")).cacheKey(),
              Window->imgList.value(QStringLiteral("FClose")).cacheKey());
    EXPECT_EQ(program->icon(0).cacheKey(), Window->imgList.value(QStringLiteral("Fpro")).cacheKey());
    EXPECT_EQ(category->icon(0).cacheKey(), Window->imgList.value(QStringLiteral("FClose")).cacheKey());
    category->setExpanded(true);
    EXPECT_EQ(category->icon(0).cacheKey(), Window->imgList.value(QStringLiteral("FOpen")).cacheKey());
    category->setExpanded(false);
    EXPECT_EQ(category->icon(0).cacheKey(), Window->imgList.value(QStringLiteral("FClose")).cacheKey());

    const QStringList labels{"カテゴリ", "広告主", "広告名", "契約日", "開始年月日", "終了年月日"};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(Window->msgList->item(row, 0)->text(), labels.at(row));
}

TEST_F(AdNamesWindow, StretchesTheGridTreeAndBoxesToTheWindowAndSkipsWhatDoesNotFit) {
    const int width = Window->width();
    EXPECT_EQ(Window->msgList->width(), width - Window->msgList->x());
    EXPECT_EQ(Window->msgList->columnWidth(0), 80);
    // The value column gets what the 80 pixels of the label column and a margin of 8 leave over.
    EXPECT_EQ(Window->msgList->columnWidth(1), Window->msgList->width() - 80 - 8);
    EXPECT_EQ(Window->treList->height(), Window->height() - Window->treList->y());
    EXPECT_EQ(Window->txtURL->width(), width - Window->txtURL->x());
    EXPECT_EQ(Window->txtComment->width(), width - Window->txtComment->x());
    EXPECT_EQ(Window->txtNameEdit->width(), width - Window->txtNameEdit->x());

    // Too small for some steps: those keep their sizes and the others still run.
    const int valueColumn = Window->msgList->columnWidth(1);
    const QSize tree = Window->treList->size();
    const QSize url = Window->txtURL->size();
    // The maximised state is left first, so that the size asked for next can take effect.
    Window->setWindowState(Qt::WindowNoState);
    Window->resize(470, 20);
    QApplication::processEvents();
    // The widths below are worked out from 470, so they mean nothing if the window did not take
    // exactly this size.
    ASSERT_EQ(Window->size(), QSize(470, 20));
    EXPECT_EQ(Window->msgList->width(), 470 - Window->msgList->x());
    EXPECT_EQ(Window->msgList->columnWidth(1), valueColumn);
    EXPECT_EQ(Window->treList->size(), tree);
    EXPECT_EQ(Window->txtURL->size(), url);
    EXPECT_EQ(Window->txtComment->width(), 470 - Window->txtComment->x());
    EXPECT_EQ(Window->txtNameEdit->width(), 470 - Window->txtNameEdit->x());
}

TEST_F(AdNamesWindow, AClickShowsAProgramAndACategoryKeepsIt) {
    Click(QStringLiteral("P4"));
    // P4 has no end date in the store, and its last cell is an empty text. The contract and start
    // dates are not set by AddSample; they come with the row type.
    EXPECT_EQ(Values(), (QStringList{"旅行", "アドA", "2005年 春のセール", "2004/12/20", "2005/01/01", ""}));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P4"));
    EXPECT_EQ(Window->txtNameEdit->toPlainText(), QStringLiteral("2005年 春のセール"));

    Click(QStringLiteral("P1"));
    EXPECT_EQ(Window->txtURL->text(), P1Url);
    // The address has to be wider than its box, or the cursor check below would prove nothing
    // about which end is visible.
    EXPECT_GT(Window->txtURL->fontMetrics().horizontalAdvance(P1Url), Window->txtURL->width());
    EXPECT_EQ(Window->txtURL->cursorPosition(), 0) << "shown from its start";
    EXPECT_EQ(Window->txtURL->toolTip(), P1Url);
    // The file was written with a line break between a and b; the box shows the comment without
    // it.
    EXPECT_EQ(Window->txtComment->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(Value(5), QStringLiteral("2005/12/31"));

    // Neither a category nor an advertiser replaces the program shown, so P1's details stay
    // although the selection has moved to another category.
    Click(QStringLiteral("cate1"));
    Click(QStringLiteral("cate2_A003"));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P1"));
    EXPECT_EQ(Value(2), QStringLiteral("旅行カード ABC"));
    EXPECT_EQ(Window->txtURL->text(), P1Url);

    // P1's address and comment must be cleared here, or they would appear to belong to P3. A
    // missing file is an ordinary case and brings no message.
    Click(QStringLiteral("P3")); // no description file
    EXPECT_TRUE(Window->txtURL->text().isEmpty());
    EXPECT_TRUE(Window->txtURL->toolTip().isEmpty());
    EXPECT_TRUE(Window->txtComment->toPlainText().isEmpty());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_FALSE(Dialogs.WaitCursor);
}

TEST_F(AdNamesWindow, TheArrowKeysShowTheProgramTheyReachAsAClickDoes) {
    // P1 and P2 are programs of one advertiser, side by side in the tree.
    Click(QStringLiteral("P2"));
    QTreeWidgetItem* p2 = Window->FindNode(QStringLiteral("P2"));
    const int index = p2->parent()->indexOfChild(p2);
    // Finds out on which side of P2 its neighbour lies, so the test does not depend on the order
    // of programs under an advertiser.
    const bool p1Below = index + 1 < p2->parent()->childCount() &&
                         p2->parent()->child(index + 1) == Window->FindNode(QStringLiteral("P1"));
    QTest::keyClick(Window->treList, p1Below ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(SelectedKey(), QStringLiteral("P1"));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P1"));
    EXPECT_EQ(Window->txtNameEdit->toPlainText(), QStringLiteral("旅行カード ABC"));
    EXPECT_EQ(Window->txtURL->text(), P1Url);

    // Up from the advertiser's first program to the advertiser: that program stays shown, as
    // after a click on the advertiser.
    QTreeWidgetItem* first = p2->parent()->child(0);
    // Selected from code, without a click; the last check of this test also needs the window to
    // show the program after such a change.
    Window->treList->setCurrentItem(first);
    const QString firstKey = SelectedKey();
    QTest::keyClick(Window->treList, Qt::Key_Up);
    EXPECT_EQ(Window->treList->currentItem(), p2->parent());
    EXPECT_EQ(Window->lblProID->text(), firstKey);
}

TEST_F(AdNamesWindow, SaysSoWhenADescriptionFileDoesNotDecode) {
    // The folder is made here in case it is not there yet; the file has to exist before the click,
    // which is when it is read.
    ASSERT_TRUE(QDir().mkpath(Home.File(QStringLiteral("data/A001"))));
    QFile file(Home.File(QStringLiteral("data/A001/P2.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first line is plain ASCII and the byte 0x82 before the second line break is what fails.
    // The address box stays empty all the same, so a file that fails is not shown in part.
    file.write("http://x\r\n\x82\r\n");
    file.close();
    Click(QStringLiteral("P2"));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P2"));
    EXPECT_TRUE(Window->txtURL->text().isEmpty());
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
}

TEST_F(AdNamesWindow, SearchesByWordsAndShowsWhatItFinds) {
    // The words are parted by a full-width space, and both must occur in a name. With nothing
    // selected, Return finds P1, the first such name from the top.
    Window->txtSerchWords->setText(QStringLiteral("旅行　カード"));
    QTest::keyClick(Window->txtSerchWords, Qt::Key_Return);
    EXPECT_EQ(SelectedKey(), QStringLiteral("P1"));
    EXPECT_TRUE(Window->FindNode(QStringLiteral("cate1_A001"))->isExpanded());
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P1"));

    // Going down from P1, P2 holds only 旅行 and P3 only カード, so the next match is P5, the last node
    // of the tree.
    Search(QStringLiteral("旅行　カード"), 0);
    EXPECT_EQ(SelectedKey(), QStringLiteral("P5"));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P5"));
    Search(QStringLiteral("旅行　カード"), 0); // the last match: nothing further down
    EXPECT_EQ(SelectedKey(), QStringLiteral("P5"));

    // The same words upwards from P5 lead back to P1; the nodes between hold one word at most.
    Search(QStringLiteral("旅行　カード"), 1);
    EXPECT_EQ(SelectedKey(), QStringLiteral("P1"));
    // With the second option one word is enough. Going up from P1, アドA holds neither word, and the
    // category カード above it holds one, so cate1 is found.
    QTest::mouseClick(Window->optSerch[1], Qt::LeftButton);
    EXPECT_FALSE(Window->optSerch[0]->isChecked());
    Search(QStringLiteral("旅行　カード"), 1);
    EXPECT_EQ(SelectedKey(), QStringLiteral("cate1"));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P1")); // a category found keeps the program shown

    // Two full-width spaces hold no word at all; the selection stays where it was and no message
    // appears.
    Search(QStringLiteral("　　"), 0);
    EXPECT_EQ(SelectedKey(), QStringLiteral("cate1"));
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(AdNamesWindow, TheSearchBoxSelectsItsWholeTextWhenFocused) {
    // Keyboard focus is only given inside an active window, so the test waits for that before
    // moving the focus.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->txtSerchWords->setText(QStringLiteral("旅行 カード"));
    // Setting the text and then taking the focus elsewhere gives a box with nothing selected, so a
    // selection seen later comes from the focus change.
    Window->txtSerchWords->deselect();
    Window->treList->setFocus();
    Window->txtSerchWords->setFocus();
    // The wait allows for a selection that is made only after the focus event has been handled.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->txtSerchWords->hasSelectedText(); }, 1000));
    EXPECT_EQ(Window->txtSerchWords->selectedText(), QStringLiteral("旅行 カード"));
}

TEST_F(AdNamesWindow, TheOpenButtonHandsOnOnlyHttpAddresses) {
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // The start of the text is matched as typed: capitals and a leading space are refused like ftp
    // and the empty text. The address with a space inside is handed on unchanged.
    const QStringList texts{"http://a.test/", "https://b.test/x y", "HTTP://c.test/", " http://d.test/", "",
                            "ftp://e.test/"};
    for (const QString& text : texts) {
        Window->txtURL->setText(text);
        // The focus is put back each round, so that its move to the grid is seen for refused
        // addresses too.
        Window->txtSerchWords->setFocus();
        QTest::mouseClick(Window->cmdURL, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), Window->msgList) << text.toStdString();
    }
    EXPECT_EQ(Dialogs.OpenedUrls, (QStringList{"http://a.test/", "https://b.test/x y"}));
}

TEST_F(AdNamesWindow, TabLeavesTheNameBoxInsteadOfTypingIntoIt) {
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Click(QStringLiteral("P1"));
    Window->txtNameEdit->setFocus();
    // With the cursor at the end, a tab typed into the box would show up in the text compared
    // below.
    Window->txtNameEdit->moveCursor(QTextCursor::End);
    QTest::keyClick(Window->txtNameEdit, Qt::Key_Tab);
    EXPECT_EQ(Window->txtNameEdit->toPlainText(), QStringLiteral("旅行カード ABC"));
    EXPECT_NE(QApplication::focusWidget(), Window->txtNameEdit);
}

TEST_F(AdNamesWindow, RefusesARenameBeforeAnyProgramIsShown) {
    // No program has been clicked, so there is no ID to save under. The window warns, and does not
    // beep, which it does after a successful save.
    Rename(QStringLiteral("新しい広告の名前"));
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Text, QStringLiteral("広告が選択されていません。"));
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("登録できません"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
    EXPECT_EQ(Dialogs.Beeps, 0);
}

TEST_F(AdNamesWindow, RenamesTheShownProgramAndRereadsIt) {
    Click(QStringLiteral("P2"));
    // The spaces at both ends are cut off and the line break is stored as CR LF. The name box
    // gives it back as a single LF, while the grid and the tree show the stored form.
    Rename(QStringLiteral("  ツアー\n特集です  "));
    EXPECT_EQ(ProgramFixture::StoredName(*Store, QStringLiteral("P2")), QStringLiteral("ツアー\r\n特集です"));
    EXPECT_EQ(Dialogs.Beeps, 1);
    EXPECT_EQ(Window->txtNameEdit->toPlainText(), QStringLiteral("ツアー\n特集です"));
    EXPECT_EQ(Value(2), QStringLiteral("ツアー\r\n特集です"));
    // The tree shows the new name at once, without reopening the window.
    EXPECT_EQ(Window->FindNode(QStringLiteral("P2"))->text(0), QStringLiteral("ツアー\r\n特集です"));
    // Reads the name through QRADTotal as well, so that the rename is seen there and not only in
    // the program table.
    QSqlQuery report =
        Store->Run(QStringLiteral("SELECT ProName FROM QRADTotal WHERE ProID = ?"), {QStringLiteral("P2")});
    ASSERT_TRUE(report.next());
    EXPECT_EQ(report.value(0).toString(), QStringLiteral("ツアー\r\n特集です"));

    // With the category selected the program shown is still the one renamed.
    Click(QStringLiteral("P1"));
    Click(QStringLiteral("cate1"));
    Rename(QStringLiteral("分かりやすい名前"));
    EXPECT_EQ(ProgramFixture::StoredName(*Store, QStringLiteral("P1")), QStringLiteral("分かりやすい名前"));
    EXPECT_EQ(Dialogs.Beeps, 2);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(AdNamesWindow, ARefusedNameStaysInTheBoxAndChangesNothing) {
    Click(QStringLiteral("P1"));
    // 101 characters are one more than the limit of 100, the smallest length that is refused.
    const QString typed(101, QChar(0x3042));
    Rename(typed);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Text, QStringLiteral("101文字です。\r\n100文字以内で設定してください。"));
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("文字が長すぎます"));
    // The typed text is kept so that the user can shorten it instead of typing it again.
    EXPECT_EQ(Window->txtNameEdit->toPlainText(), typed);
    EXPECT_EQ(ProgramFixture::StoredName(*Store, QStringLiteral("P1")), QStringLiteral("旅行カード ABC"));
    EXPECT_EQ(Dialogs.Beeps, 0);
}

TEST_F(AdNamesWindow, AProgramGoneFromTheStoreIsNeitherWrittenNorReported) {
    Click(QStringLiteral("P3"));
    // The row is deleted behind the window's back while P3 is still shown in it.
    Store->Run(QStringLiteral("DELETE FROM TProgramMaster WHERE ProID = 'P3'"));
    Rename(QStringLiteral("消えた広告の名前"));
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_EQ(Dialogs.Beeps, 0);
    QSqlQuery count = Store->Run(QStringLiteral("SELECT COUNT(*) FROM TProgramMaster"));
    ASSERT_TRUE(count.next());
    // Four of the five sample programs are left: saving did not put P3 back.
    EXPECT_EQ(count.value(0).toInt(), 4);
}

TEST_F(AdNamesWindow, AStoreFailureWhileSavingIsReportedAndChangesNothing) {
    Click(QStringLiteral("P1"));
    // The trigger makes any update of the table fail inside SQLite, which stands in for a disk
    // error. It is added after the click, as only the saving is meant to fail.
    Store->Run(QStringLiteral("CREATE TRIGGER FailRename BEFORE UPDATE ON TProgramMaster "
                              "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    Rename(QStringLiteral("保存できない名前"));
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.startsWith(QStringLiteral("広告名を保存できませんでした。")));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Error);
    EXPECT_EQ(Dialogs.Beeps, 0);
    EXPECT_EQ(ProgramFixture::StoredName(*Store, QStringLiteral("P1")), QStringLiteral("旅行カード ABC"));
    // The box keeps the new name and P1 stays the program shown, so the user can press the button
    // again.
    EXPECT_EQ(Window->txtNameEdit->toPlainText(), QStringLiteral("保存できない名前"));
    EXPECT_EQ(Window->lblProID->text(), QStringLiteral("P1"));
}

// Does not use the fixture, whose SetUp would fill the store.
TEST(AdNamesWindowEmpty, AnEmptyStoreGivesAnEmptyTreeThatIgnoresSearches) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    RecordingDialogs dialogs;
    frmA8Add window(*store, home.Path(), dialogs);
    window.show();
    EXPECT_EQ(window.treList->topLevelItemCount(), 0);
    window.txtSerchWords->setText(QStringLiteral("a"));
    // Both directions are tried, since neither has a node to start from.
    QTest::mouseClick(window.cmdSerch[0], Qt::LeftButton);
    QTest::mouseClick(window.cmdSerch[1], Qt::LeftButton);
    EXPECT_EQ(window.treList->currentItem(), nullptr);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

} // namespace
