/*
 * Types and clicks in the password window as a user would, then checks the dialogs it raised, the
 * rows in LoginPassword and where the focus went. The fixture opens a store in a temporary folder,
 * and the window is given the same StoreDb that Rows() reads. Expected messages are cleared once
 * checked, so a test can make several attempts in a row and judge each by itself. One test also
 * starves the process of address space to make the hashing fail.
 */
#include "store/ProgramPassword.h"
#include "app/SignInGate.h"
#include "credentials/frmActPass.h"
#include "platform/Twips.h"
#include "store/PasswordHash.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/Sanitizers.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest/QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Room for little more than the running test, so that the 64 MiB that hashing a program
// password takes cannot be had; the old limit comes back at the end of the scope.
class AddressSpaceLimit {
public:
    // The first number in statm is the process's total size in pages, the quantity that RLIMIT_AS
    // caps. If it cannot be read, pages stays 0 and no limit is set.
    AddressSpaceLimit() {
        getrlimit(RLIMIT_AS, &Saved);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit tight = Saved;
        // 24 MiB above the present size: 50000 pages of 4096 bytes would give 204800000 + 25165824
        // = 229965824 bytes. Only the soft limit is lowered, so the destructor can raise it again
        // without privileges.
        tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (24 << 20);
        Applied = pages > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &Saved); }
    bool Applied = false;

private:
    rlimit Saved{};
};

const QString MismatchText =
    QStringLiteral("新しいパスワードが一致していません。\r\n同一のものを指定してください。");
const QString WrongOldText = QStringLiteral("以前のパスワードが一致しません。");
const QString DoneText = QStringLiteral("新しいパスワードを設定しました。");

class ActPassWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Window = std::make_unique<frmActPass>(*Store, Dialogs);
        Window->show();
        Window->activateWindow();
        // hasFocus() is true only in an active window, so the focus checks need this wait; a
        // failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // The boxes can still hold what an earlier attempt typed, so that has to go first.
    void Type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }
    void Attempt(const QString& oldText, const QString& newText, const QString& confirmation) {
        Type(Window->txtOldPass, oldText);
        Type(Window->txtNewPass[0], newText);
        Type(Window->txtNewPass[1], confirmation);
        QTest::mouseClick(Window->cmdPassword, Qt::LeftButton);
    }
    // Every row's stored value in table order; a Null reads as "<null>".
    QStringList Rows() {
        QStringList rows;
        QSqlQuery query = Store->Run(QStringLiteral("SELECT password FROM LoginPassword ORDER BY rowid"));
        while (query.next())
            rows << (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
        return rows;
    }
    void ExpectOnlyMessage(const QString& text, const QString& title, UserDialogs::Icon icon) {
        // A fatal failure leaves only this helper, before Messages[0] is touched; the calling test
        // goes on.
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        EXPECT_EQ(Dialogs.Messages[0].Text, text);
        EXPECT_EQ(Dialogs.Messages[0].Title, title);
        EXPECT_EQ(Dialogs.Messages[0].IconKind, icon);
        EXPECT_EQ(Dialogs.Messages[0].ButtonKind, UserDialogs::Buttons::Ok);
        Dialogs.Messages.clear();
    }
    void ExpectStoredDone() {
        ExpectOnlyMessage(DoneText, QStringLiteral("パスワード設定完了"), UserDialogs::Icon::None);
        // The window stays open after a success, which lets a test make another attempt in it.
        EXPECT_TRUE(Window->isVisible());
    }

    // Members are built in the order declared and destroyed in reverse: the store needs the
    // folder, and the window goes before the store and the dialogs it was given.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    RecordingDialogs Dialogs;
    std::unique_ptr<frmActPass> Window;
};

TEST_F(ActPassWindow, HasTheDesignedControls) {
    EXPECT_EQ(Window->objectName(), QStringLiteral("frmActPass"));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("パスワード設定"));
    EXPECT_EQ(Window->size(), QSize(Twips::ToPixels(3870), Twips::ToPixels(4245)));
    const QStringList labels{"ペルキオンのパスワード設定",
                             "以前のパスワード",
                             "新しいパスワード",
                             "新しいパスワード",
                             "（確認のため）",
                             "初めて設定する場合は、以前のパスワードは空白で結構です。",
                             "解除する場合は、新しいパスワードを空白で登録してください。"};
    std::vector<DesignedControl> controls;
    for (int i = 0; i < 7; ++i)
        controls.push_back({QStringLiteral("Label1_%1").arg(i), std::nullopt, labels[i]});
    controls.push_back({"cmdPassword", std::nullopt, QStringLiteral("パスワード変更")});
    controls.push_back({"cmdUnload", std::nullopt, QStringLiteral("キャンセル")});
    DesignedWindow::ExpectDesignedControls(*Window, controls);
    DesignedWindow::ExpectControlsApart(*Window, {{"Label1_5", "Label1_6"}, {"Label1_3", "Label1_4"}});
    for (const char* name : {"txtOldPass", "txtNewPass_0", "txtNewPass_1"}) {
        const auto* box = Window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(box->text().isEmpty());
    }
}

TEST_F(ActPassWindow, AFirstSettingIgnoresTheOldBox) {
    // No row, a Null password, an empty one: no password is set in any of them.
    const std::vector<std::pair<std::optional<QVariant>, QString>> cases{
        {std::nullopt, QStringLiteral("whatever")},
        {QVariant(), QString()},
        {QString(""), QStringLiteral("x")},
    };
    for (const auto& [kept, oldText] : cases) {
        SCOPED_TRACE(kept ? (kept->isNull() ? "Null" : "empty") : "no row");
        // One window serves the three cases, so the password stored by the case before must go, or
        // the old box would be checked.
        Store->Run(QStringLiteral("DELETE FROM LoginPassword"));
        if (kept)
            StoreRows::Add(*Store, StoreRows::ProgramPassword{*kept});
        // "NewPass" and "newpass " count as the same password: case and surrounding blanks are
        // ignored.
        Attempt(oldText, QStringLiteral("NewPass"), QStringLiteral("newpass "));
        ExpectStoredDone();
        const QStringList rows = Rows();
        ASSERT_EQ(rows.size(), 1);
        // The typed text must not be readable in the row in any mix of case.
        EXPECT_FALSE(rows[0].contains(QStringLiteral("newpass"), Qt::CaseInsensitive));
        EXPECT_TRUE(PasswordHash::Verify(rows[0], QStringLiteral("newpass")));
    }
}

TEST_F(ActPassWindow, TheConfirmationIsCheckedBeforeTheOldPassword) {
    ProgramPassword::Store(*Store, QStringLiteral("secret"));
    const QStringList before = Rows();

    // Two faults at once: the old password is wrong and the new ones differ, yet only the mismatch
    // may be reported.
    Attempt(QStringLiteral("wrong"), QStringLiteral("one"), QStringLiteral("two"));
    ExpectOnlyMessage(MismatchText, QStringLiteral("新しいパスワードの確認"), UserDialogs::Icon::Warning);
    EXPECT_TRUE(Window->txtNewPass[0]->hasFocus());
    EXPECT_EQ(Window->txtNewPass[1]->text(), QStringLiteral("two"));

    // " SAME" agrees with "same", so this attempt gets past the confirmation and fails on the old
    // password.
    Attempt(QStringLiteral("wrong"), QStringLiteral("same"), QStringLiteral(" SAME"));
    ExpectOnlyMessage(WrongOldText, QStringLiteral("以前のパスワードを確認"), UserDialogs::Icon::Warning);
    EXPECT_TRUE(Window->txtOldPass->hasFocus());
    EXPECT_EQ(Window->txtOldPass->text(), QStringLiteral("wrong"));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Rows(), before);
}

TEST_F(ActPassWindow, AHashThatCannotBeMadeIsReportedAndStoresNothing) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    // No password is set, so the new one's hash is the first that the click needs.
    const QStringList before = Rows();
    // Typing comes before the limit, so that only the click has to manage with little memory.
    Type(Window->txtNewPass[0], QStringLiteral("next"));
    Type(Window->txtNewPass[1], QStringLiteral("next"));
    {
        AddressSpaceLimit limit;
        // Without the limit the hash could succeed and the test would prove nothing. Returning
        // from here still runs the destructor, which restores the old limit.
        ASSERT_TRUE(limit.Applied);
        QTest::mouseClick(Window->cmdPassword, Qt::LeftButton);
    }
    ExpectOnlyMessage(QStringLiteral("パスワードを保存できませんでした。\r\n"
                                     "パスワードを暗号化するためのメモリが足りません。"),
                      QStringLiteral("パスワード設定"), UserDialogs::Icon::Error);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Rows(), before);
}

TEST_F(ActPassWindow, ChangingThenRemovingLeavesNoPromptAtTheNextStart) {
    ProgramPassword::Store(*Store, QStringLiteral("secret"));
    Attempt(QStringLiteral(" SeCrEt "), QStringLiteral("Next"), QStringLiteral("next"));
    ExpectStoredDone();
    EXPECT_TRUE(ProgramPassword::Matches(ProgramPassword::StoredHash(*Store), QStringLiteral("next")));
    EXPECT_FALSE(ProgramPassword::Matches(ProgramPassword::StoredHash(*Store), QStringLiteral("secret")));

    // A new password of blanks alone counts as none and removes the protection; the row itself
    // stays.
    Attempt(QStringLiteral("next"), QStringLiteral("  "), QString());
    ExpectStoredDone();
    EXPECT_EQ(Rows(), QStringList({""}));
    int prompts = 0;
    // The callback stands for the prompt and counts its calls; Run must return true without
    // asking.
    EXPECT_TRUE(SignInGate::Run(
        ProgramPassword::StoredHash(*Store),
        [&prompts] {
            ++prompts;
            return SignInGate::CancelMarker;
        },
        Dialogs));
    EXPECT_EQ(prompts, 0);
}

TEST_F(ActPassWindow, OnlyTheFirstRowIsComparedAndChanged) {
    ProgramPassword::Store(*Store, QStringLiteral("first"));
    StoreRows::Add(*Store, StoreRows::ProgramPassword{PasswordHash::Create(QStringLiteral("second"))});
    const QString secondRow = Rows().at(1);

    // The second row's password is a valid hash in the table, yet it must not pass for the old
    // password.
    Attempt(QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("third"));
    ExpectOnlyMessage(WrongOldText, QStringLiteral("以前のパスワードを確認"), UserDialogs::Icon::Warning);

    Attempt(QStringLiteral("first"), QStringLiteral("third"), QStringLiteral("third"));
    ExpectStoredDone();
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(PasswordHash::Verify(rows[0], QStringLiteral("third")));
    // The stored string itself is compared, so a rewrite of this row with another value would
    // show.
    EXPECT_EQ(rows[1], secondRow);
}

TEST_F(ActPassWindow, CancelClosesWithoutStoring) {
    // The two entries agree and no password is set, so cmdPassword would have stored them;
    // cmdUnload must drop them without a message.
    Type(Window->txtNewPass[0], QStringLiteral("abc"));
    Type(Window->txtNewPass[1], QStringLiteral("abc"));
    QTest::mouseClick(Window->cmdUnload, Qt::LeftButton);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

} // namespace
