/*
 * Drives the ID and password window with real mouse and key events and checks the result in three
 * places: the table on the screen, the store's cells and the recorded messages. An edit starts
 * with a double-click or F2, which shows one shared text field over the cell, and it is stored
 * when that field loses the focus. Row 0 of the table is the heading and rows 1 to 6 are the
 * services; column 1 is the login ID and column 2 the password. The keyring has to be picked
 * before the window is opened, because the window is given it when it is built.
 */
#include "credentials/frmIDPass.h"
#include "credentials/KeyringModule.h"
#include "credentials/ServiceSecrets.h"
#include "platform/Twips.h"
#include "store/StoreChoices.h"
#include "store/modEncryption.h"
#include "support/DesignedWindow.h"
#include "support/NoKeyring.h"
#include "support/PrivateKeyring.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds the store, the recorded dialogs, the two keyrings and the window under test. Window is
// declared last and so is destroyed first, while the things it was given still exist.
class IDPassWindow : public ::testing::Test {
protected:
    // Waits until the window is active, because the edits depend on the keyboard focus moving. A
    // failed ASSERT leaves this helper but not the test that called it. A test that opens the
    // window again resets Window first, as otherwise the new window would be built while the old
    // one still exists.
    void Open() {
        Window = std::make_unique<frmIDPass>(*Store, Dialogs, *Secrets);
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // The point is in the coordinates of the table's viewport, so the mouse events must be sent to
    // the viewport and not to the table or the window.
    QPoint CellCentre(int row, int column) const {
        return Window->msgList->visualRect(Window->msgList->model()->index(row, column)).center();
    }
    void Click(int row, int column) {
        QTest::mouseClick(Window->msgList->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
    }
    // What the system sends for a double-click: press, release, double-click, release.
    void DoubleClick(int row, int column) {
        QWidget* viewport = Window->msgList->viewport();
        const QPoint at = CellCentre(row, column);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    // A cell without an item reads as empty text, just like an item that has no text.
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = Window->msgList->item(row, column);
        return item ? item->text() : QString();
    }
    // What the store holds for a service, unscrambled; a Null reads as "<null>".
    QString Stored(const QString& column, const QString& afid) {
        QSqlQuery query =
            Store->Run(QStringLiteral("SELECT %1 FROM TAfiliateIDPass WHERE AFID = ?").arg(column), {afid});
        // A missing row gives "<null>" as well. A cleared field is different: it is stored as
        // empty text and reads as that.
        if (!query.next() || query.value(0).isNull())
            return QStringLiteral("<null>");
        return modEncryption::UnscrambleText(query.value(0).toString());
    }
    // Edits one cell as the user does: double-click, type, leave for another cell.
    void Type(int row, int column, const QString& text) {
        // setText replaces the whole text of the field. The click on cell (5, 1) then takes the
        // focus away, which stores the edit, so the cell being edited must be another one.
        DoubleClick(row, column);
        Window->txtInput->setText(text);
        Click(5, 1);
    }
    // The user's earlier Yes: the passwords live in the keyring, under the store's ID.
    void ChooseTheKeyring() {
        StoreChoices(*Store).Save(QStringLiteral("PasswordPlace"), QStringLiteral("keyring"));
        // The result is not used. The call is there so that the store has its ID, which is part of
        // the key of each keyring item.
        StoreChoices(*Store).StoreId();
    }
    void StoreId(const QString& afid, const QString& id) {
        // An UPDATE changes nothing if the row is missing, so the rows are seeded first. This lets
        // a test store an ID before the window has ever been opened.
        ServiceLogins(*Store, NoSecrets).SeedServiceRows();
        Store->Run(QStringLiteral("UPDATE TAfiliateIDPass SET ID = ? WHERE AFID = ?"),
                   {*modEncryption::ScrambleText(id), afid});
    }
    // Does not seed the rows, so they must be there already, from StoreId or from an earlier Open.
    // Both values are written scrambled into the store, whichever keyring the test uses.
    void StoreLogin(const QString& afid, const QString& id, const QString& password) {
        Store->Run(QStringLiteral("UPDATE TAfiliateIDPass SET ID = ?, Password = ? WHERE AFID = ?"),
                   {*modEncryption::ScrambleText(id), *modEncryption::ScrambleText(password), afid});
    }

    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    RecordingDialogs Dialogs;
    NoKeyring NoSecrets;
    KeyringModule ProgramSecrets{KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR))};
    // Starts with no keyring. A test that wants the real one points this at ProgramSecrets before
    // it calls Open.
    Keyring* Secrets = &NoSecrets;
    std::unique_ptr<frmIDPass> Window;
};

TEST_F(IDPassWindow, OpensOnAnEmptyTableWithTheSixServicesAndTheDesignedControls) {
    Open();
    EXPECT_EQ(Window->objectName(), QStringLiteral("frmIDPass"));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("ID パスワード管理"));
    EXPECT_EQ(Window->size(), QSize(Twips::ToPixels(6510), Twips::ToPixels(4905)));
    const QStringList labels{
        "A8ネットのログインIDとパスワードを登録してください。", "A8ネットにログインする為に使用します。",
        "表内の該当の場所を、ダブルクリックして入力してください。",
        "１台のパソコンを複数人で使用する場合など、安全性確保のため、パスワードを設定することをオススメ"
        "します。"};
    std::vector<DesignedControl> controls;
    for (int i = 0; i < 4; ++i)
        controls.push_back({QStringLiteral("Label1_%1").arg(i), std::nullopt, labels[i]});
    controls.push_back({"cmdLoginPass", std::nullopt, QStringLiteral("ペルキオン\u3000のパスワード設定")});
    controls.push_back({"cmdUnload", std::nullopt, QStringLiteral("閉じる")});
    controls.push_back({"msgList", QRect(120, 1080, 6255, 2295), std::nullopt});
    DesignedWindow::ExpectDesignedControls(*Window, controls);
    DesignedWindow::ExpectControlsApart(*Window, {{"Label1_0", "Label1_1"}, {"Label1_2", "msgList"}});
    // The editor exists from the start and is hidden until a cell is edited.
    EXPECT_FALSE(Window->findChild<QLineEdit*>(QStringLiteral("txtInput"))->isVisible());

    QTableWidget* grid = Window->findChild<QTableWidget*>(QStringLiteral("msgList"));
    // One heading row and six services make seven rows. The headings are ordinary cells of row 0,
    // so the first service, a8net, is in row 1.
    ASSERT_EQ(grid->rowCount(), 7);
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(QStringList({Cell(0, 0), Cell(0, 1), Cell(0, 2)}),
              QStringList({"アフィリエイト名", "ログインID", "パスワード"}));
    const QStringList names{"A8ネット",         "JAネット",         "バリューコマース",
                            "アクセストレード", "Googleアドセンス", "Amazon.com"};
    const QStringList keys{"a8net", "janet", "valuecom", "acctrade", "googlead", "amazonecom"};
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(Cell(row, 0), names[row - 1]);
        EXPECT_EQ(Cell(row, 1), QString());
        EXPECT_EQ(Cell(row, 2), QString());
        // The service's key is kept as extra data on its name cell. It is not part of the cell's
        // text, so the user does not see it.
        EXPECT_EQ(grid->item(row, 0)->data(frmIDPass::KeyRole).toString(), keys[row - 1]);
    }
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(grid->columnWidth(column), Twips::ToPixels(2000));
    // The first login ID is the current cell when the window opens, so F2 has a cell to edit
    // without any click.
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
}

// A screen reader reads the table the user sees: three columns, each cell's text, no service key.
TEST_F(IDPassWindow, TheLoginTableAnswersAScreenReaderAsItShowsWithoutTheKeys) {
    StoreId(QStringLiteral("a8net"), QStringLiteral("a8-user"));
    // Both helpers run before Open because the window reads the store when it opens. StoreId has
    // to come first, as it creates the row that StoreLogin updates.
    StoreLogin(QStringLiteral("a8net"), QStringLiteral("a8-user"), QStringLiteral("pw"));
    Open();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Window->msgList);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Table);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("サービスごとのログインIDとパスワード"));
    QAccessibleTableInterface* table = accessible->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), Window->msgList->rowCount());
    ASSERT_EQ(table->columnCount(), 3);
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            // Each accessible cell must say just what the screen shows, so a service key or a
            // password that is not on the screen would be found here.
            EXPECT_EQ(cell->text(QAccessible::Name), Cell(row, column)) << row << "," << column;
        }
    }
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("a8-user"));
    // The password "pw" has two characters and is read out as two stars.
    EXPECT_EQ(table->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("**"));
}

TEST_F(IDPassWindow, DoubleClicksOutsideTheLoginCellsDoNothing) {
    Open();
    // These are the three heading cells and the names of the first and the last service. No editor
    // may open on them.
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {6, 0}}) {
        DoubleClick(row, column);
        EXPECT_FALSE(Window->txtInput->isVisible()) << row << "," << column;
    }
    // Opening the window has seeded the row, so "<null>" here means that no click wrote anything
    // into the cell.
    EXPECT_EQ(Stored(QStringLiteral("ID"), QStringLiteral("a8net")), QStringLiteral("<null>"));
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(IDPassWindow, TheEditIsStoredWheneverTheEditorLosesTheFocus) {
    // One way to leave the editor, with a name for failure messages and whether the window is
    // still open afterwards.
    struct Way {
        const char* Name;
        std::function<void()> Leave;
        bool StaysOpen;
    };
    // The functions hold the fixture and not the window, so each call reaches the window that was
    // opened for its own round. The double-click elsewhere must stay last, because the checks
    // after the loop look at the editor that it opens on cell (3, 2).
    const std::vector<Way> ways{
        {"click on the grid", [this] { Click(4, 1); }, true},
        {"tab", [this] { QTest::keyClick(Window->txtInput, Qt::Key_Tab); }, true},
        {"close button", [this] { QTest::mouseClick(Window->cmdUnload, Qt::LeftButton); }, false},
        {"closing the window", [this] { Window->close(); }, false},
        {"double-click elsewhere", [this] { DoubleClick(3, 2); }, true},
    };
    for (const auto& [way, leave, staysOpen] : ways) {
        SCOPED_TRACE(way);
        // The old window is closed before the rows are deleted, so it cannot write into the
        // emptied table. Open then brings the rows back with Null cells, and each way starts from
        // the same state.
        Window.reset();
        Store->Run(QStringLiteral("DELETE FROM TAfiliateIDPass"));
        Open();
        DoubleClick(1, 1);
        ASSERT_TRUE(Window->txtInput->isVisible());
        ASSERT_TRUE(Window->txtInput->hasFocus());
        EXPECT_EQ(Window->txtInput->echoMode(), QLineEdit::Normal);
        QTest::keyClicks(Window->txtInput, QStringLiteral("  MyId01  "));
        leave();

        // The value is read from the store and not from the table, since two of the ways close the
        // window. The spaces around "  MyId01  " must be gone.
        EXPECT_EQ(Stored(QStringLiteral("ID"), QStringLiteral("a8net")), QStringLiteral("MyId01"));
        // Editing the ID must leave the other cell of the row alone.
        EXPECT_EQ(Stored(QStringLiteral("Password"), QStringLiteral("a8net")), QStringLiteral("<null>"));
        EXPECT_EQ(Window->isVisible(), staysOpen);
        if (staysOpen) {
            EXPECT_EQ(Cell(1, 1), QStringLiteral("MyId01"));
        }
    }
    // The double-click that ended the last edit opened the editor on its own cell.
    EXPECT_TRUE(Window->txtInput->isVisible());
    // The same field serves both columns, so its echo mode has to change with the cell: plain for
    // the ID in the loop, hidden for the password here.
    EXPECT_EQ(Window->txtInput->echoMode(), QLineEdit::Password);
    // The editor's geometry is in the window's coordinates and the cell's centre in the
    // viewport's, so the centre is mapped before the two are compared.
    EXPECT_EQ(Window->txtInput->geometry().center(),
              Window->msgList->viewport()->mapTo(Window.get(), CellCentre(3, 2)));
}

TEST_F(IDPassWindow, ThePasswordColumnShowsOneStarPerCharacter) {
    Open();
    // The first Open has created the rows that this update needs. The window must then be opened a
    // second time, because it does not follow changes made to the store behind its back.
    StoreLogin(QStringLiteral("janet"), QStringLiteral("ja-user"), QStringLiteral("Ｐass＃ワード1"));
    Window.reset();
    Open();
    EXPECT_EQ(Cell(2, 1), QStringLiteral("ja-user"));
    // The password has nine characters, and a full-width one counts as one like any other, hence
    // nine stars.
    EXPECT_EQ(Cell(2, 2), QStringLiteral("*********"));

    DoubleClick(2, 2);
    ASSERT_TRUE(Window->txtInput->isVisible());
    EXPECT_EQ(Window->txtInput->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Window->txtInput->text(), QStringLiteral("Ｐass＃ワード1"));
    // The whole text is selected when the editor opens, so the first key typed replaces the old
    // password instead of adding to it.
    EXPECT_EQ(Window->txtInput->selectedText().size(), Window->txtInput->text().size());
    QTest::keyClicks(Window->txtInput, QStringLiteral("NewPass "));
    Click(5, 1);

    EXPECT_EQ(Stored(QStringLiteral("Password"), QStringLiteral("janet")), QStringLiteral("NewPass"));
    // "NewPass " is trimmed to seven characters before it is stored, so the table shows seven
    // stars and not eight.
    EXPECT_EQ(Cell(2, 2), QStringLiteral("*******"));
    for (int row = 0; row < Window->msgList->rowCount(); ++row) {
        for (int column = 0; column < Window->msgList->columnCount(); ++column)
            EXPECT_FALSE(Cell(row, column).contains(QStringLiteral("NewPass")));
    }
}

TEST_F(IDPassWindow, ATextOutsideCodePage932IsRefusedAndTheStoredValueKept) {
    Open();
    StoreLogin(QStringLiteral("a8net"), QStringLiteral("user"), QStringLiteral("pass"));
    Window.reset();
    Open();
    DoubleClick(1, 1);
    Window->txtInput->setText(QStringLiteral("user😀"));
    Click(3, 1);

    // One edit gives one message, although the message itself takes the focus while the edit is
    // being ended.
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("入力文字の確認"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
    EXPECT_EQ(Stored(QStringLiteral("ID"), QStringLiteral("a8net")), QStringLiteral("user"));
    // The table goes back to the stored value and the editor closes, so the refused text is not
    // kept anywhere in the window.
    EXPECT_EQ(Cell(1, 1), QStringLiteral("user"));
    EXPECT_FALSE(Window->txtInput->isVisible());
}

TEST_F(IDPassWindow, EnterAndEscapeMeanNothingInTheEditor) {
    Open();
    DoubleClick(1, 1);
    QTest::keyClicks(Window->txtInput, QStringLiteral("abc"));
    // Return must not store the text and Escape must not discard it or close the window, as it
    // does in an ordinary Qt dialog. The text stays in the open editor and the cell in the store
    // stays Null.
    QTest::keyClick(Window->txtInput, Qt::Key_Return);
    QTest::keyClick(Window->txtInput, Qt::Key_Escape);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->txtInput->isVisible());
    EXPECT_EQ(Window->txtInput->text(), QStringLiteral("abc"));
    EXPECT_EQ(Stored(QStringLiteral("ID"), QStringLiteral("a8net")), QStringLiteral("<null>"));
}

// From the keyboard alone: the arrows reach a cell, F2 edits it, Tab stores the edit and moves on.
TEST_F(IDPassWindow, F2EditsTheCurrentCellAndTabStoresIt) {
    Open();
    Window->msgList->setFocus(Qt::TabFocusReason);
    // Starts on the service's name, one cell to the left of the ID, so that F2 can be tried on a
    // cell that must not open an editor. The Right key then moves to column 1.
    Window->msgList->setCurrentCell(1, 0);
    QTest::keyClick(Window->msgList, Qt::Key_F2);
    EXPECT_FALSE(Window->txtInput->isVisible()) << "the service's name is no login cell";
    QTest::keyClick(Window->msgList, Qt::Key_Right);
    QTest::keyClick(Window->msgList, Qt::Key_F2);
    ASSERT_TRUE(Window->txtInput->isVisible());
    // The focus has to move into the editor by itself, as there is no click here that would put it
    // there.
    EXPECT_EQ(QApplication::focusWidget(), Window->txtInput);
    QTest::keyClicks(Window->txtInput, QStringLiteral("typed-id"));
    QTest::keyClick(Window->txtInput, Qt::Key_Tab);
    EXPECT_FALSE(Window->txtInput->isVisible());
    EXPECT_EQ(Stored(QStringLiteral("ID"), QStringLiteral("a8net")), QStringLiteral("typed-id"));
}

TEST_F(IDPassWindow, ThePasswordButtonOpensTheProgramPasswordWindowModally) {
    Open();
    QString opened;
    bool modal = false;
    // The timer is set before the click because a modal window runs its own event loop and the
    // click does not return until that window closes. The timer fires inside that loop, notes what
    // it finds and closes the window. If no modal window is open, the name stays empty and the
    // check below fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            opened = window->objectName();
            // It must be modal and also belong to this very window, not merely be some modal
            // window of the program.
            modal = window->isModal() && window->parentWidget() == Window.get();
            window->close();
        }
    });
    QTest::mouseClick(Window->cmdLoginPass, Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("frmActPass"));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(Window->isVisible());
}

TEST_F(IDPassWindow, WithAKeyringAnEditedPasswordLivesThereAndTheStoreKeepsOnlyTheId) {
    PERUKION_REQUIRE_KEYRING(PrivateKeyring::ForThisProcess());
    Secrets = &ProgramSecrets;
    Open();
    // The ID and the password of the same row go to different places: the ID to the store as
    // before, the password to the keyring with the store's cell left Null.
    Type(1, 1, QStringLiteral("MyId01"));
    Type(1, 2, QStringLiteral("pw-ワード"));
    EXPECT_EQ(Stored(QStringLiteral("ID"), QStringLiteral("a8net")), QStringLiteral("MyId01"));
    EXPECT_EQ(Stored(QStringLiteral("Password"), QStringLiteral("a8net")), QStringLiteral("<null>"));
    // Opening the window again makes it read the password anew, so the six stars for "pw-ワード" come
    // from the keyring and not from the earlier edit.
    Window.reset();
    Open();
    EXPECT_EQ(Cell(1, 2), QStringLiteral("******"));
    // A separate ServiceSecrets reads the password without the window, which also shows that it
    // was stored under the right service.
    EXPECT_EQ(ServiceSecrets(*Store, *Secrets).Read(QStringLiteral("a8net")).Password,
              QStringLiteral("pw-ワード"));

    // Clearing the field has to clear the password in the keyring too, and the cell then shows no
    // stars.
    Type(1, 2, QString());
    EXPECT_EQ(ServiceSecrets(*Store, *Secrets).Read(QStringLiteral("a8net")).Password, QString());
    EXPECT_EQ(Cell(1, 2), QString());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// The keyring cannot give the passwords (no session bus, or a keyring left locked): the window says
// so once, and a typed password is stored nowhere, neither in clear nor scrambled.
TEST_F(IDPassWindow, WithoutASessionBusTheFaultIsToldAndATypedPasswordStoredNowhere) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/perukion-test-bus");
    Secrets = &ProgramSecrets;
    // With the keyring recorded as the choice, the window must ask it for the passwords, and
    // failing to reach it is a fault that the user is told about. Without a recorded choice the
    // passwords would be looked for in the store.
    ChooseTheKeyring();
    // The janet row gets an ID so that it counts as a login whose password cannot be read. The
    // a8net row has none, and its password cell stays empty.
    StoreId(QStringLiteral("janet"), QStringLiteral("j-id"));
    Open();
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("キーリングから読めませんでした")));
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("Secret Service")));
    // What to do, and none of D-Bus's own English.
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("gnome-keyring")));
    EXPECT_FALSE(Dialogs.Messages[0].Text.contains(QStringLiteral("bus"), Qt::CaseInsensitive))
        << Dialogs.Messages[0].Text.toStdString();
    // A login whose password cannot be read says where it is, rather than look lost.
    EXPECT_EQ(Cell(2, 2), QStringLiteral("（キーリングが使えません）"));

    Type(1, 2, QStringLiteral("typed-pw"));
    ASSERT_EQ(Dialogs.Messages.size(), 2) << "the reading fault is told once";
    // The second message is about saving, not about reading. The typed password is then gone from
    // the window too: the store's cell is Null and the table's cell is empty.
    EXPECT_TRUE(Dialogs.Messages[1].Text.contains(QStringLiteral("キーリングに保存できませんでした")));
    EXPECT_EQ(Stored(QStringLiteral("Password"), QStringLiteral("a8net")), QStringLiteral("<null>"));
    EXPECT_EQ(Cell(1, 2), QString());
}

TEST_F(IDPassWindow, ALockedKeyringIsToldAndATypedPasswordStoredNowhere) {
    PrivateKeyring& keyring = PrivateKeyring::ForThisProcess();
    PERUKION_REQUIRE_KEYRING(keyring);
    Secrets = &ProgramSecrets;
    ChooseTheKeyring();
    Open();
    // The login is made while the keyring is still open, so that there is a stored password which
    // the locked keyring then holds back.
    Type(1, 1, QStringLiteral("a8-id"));
    Type(1, 2, QStringLiteral("old-pw"));
    Window.reset();
    // The window is closed before the keyring is locked, so the next Open has to read the password
    // from the locked keyring.
    ASSERT_TRUE(keyring.Lock());
    Open();
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("ロックされています")))
        << Dialogs.Messages[0].Text.toStdString();
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("ロックを解除してから")));
    // A locked keyring gives another text in the cell than one that cannot be reached: the
    // password is still there and can be read once the keyring is unlocked.
    EXPECT_EQ(Cell(1, 2), QStringLiteral("（キーリング）"));

    Type(1, 2, QStringLiteral("typed-pw"));
    ASSERT_EQ(Dialogs.Messages.size(), 2);
    EXPECT_TRUE(Dialogs.Messages[1].Text.contains(QStringLiteral("キーリングに保存できませんでした")));
    // The store must not serve as a second choice when the keyring refuses the password, so its
    // cell stays Null.
    EXPECT_EQ(Stored(QStringLiteral("Password"), QStringLiteral("a8net")), QStringLiteral("<null>"));
}

} // namespace
