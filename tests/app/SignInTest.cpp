/*
 * Covers the password prompt and the gate that decides whether the program may start. frmLogin
 * turns what was typed into a normalised string, or into the cancel marker "-1". SignInGate::Run
 * takes the stored hash and a function that supplies the next answer, and asks again after each
 * wrong one until an answer matches or is the marker. Because the prompt is passed in as a
 * function, the gate tests use lambdas and open no window.
 */
#include "app/SignInGate.h"
#include "app/frmLogin.h"
#include "platform/Twips.h"
#include "store/ProgramPassword.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Types into the prompt once it is shown, then presses the given button (or closes it).
void AnswerPrompt(frmLogin& prompt, const QString& text, const char* how) {
    // Queued now, it runs only when GetfrmLogin processes events, after this function has
    // returned; hence text and how are captured by value. With the prompt as context, the call is
    // dropped if the prompt is destroyed first.
    QTimer::singleShot(0, &prompt, [&prompt, text, how] {
        // insert() takes any character; QTest types only ASCII keys.
        prompt.txtPass->insert(text);
        // A word other than the three below, such as "close", closes the window.
        const QString action = QString::fromLatin1(how);
        if (action == QStringLiteral("enter"))
            QTest::keyClick(prompt.txtPass, Qt::Key_Return);
        else if (action == QStringLiteral("ok"))
            QTest::mouseClick(prompt.Command1, Qt::LeftButton);
        else if (action == QStringLiteral("cancel"))
            QTest::mouseClick(prompt.Command2, Qt::LeftButton);
        else
            prompt.close();
    });
}

} // namespace

TEST(SignIn, ThePromptHasItsDesignedControls) {
    frmLogin prompt;
    EXPECT_EQ(prompt.objectName(), QStringLiteral("frmLogin"));
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("ログイン"));
    EXPECT_EQ(prompt.size(), QSize(Twips::ToPixels(2640), Twips::ToPixels(1755)));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(prompt.minimumSize(), prompt.maximumSize());
    EXPECT_FALSE(prompt.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    DesignedWindow::ExpectDesignedControls(
        prompt, {
                    {"Label1", QRect(120, 240, 2415, 255), QStringLiteral("パスワードを入力してください。")},
                    {"txtPass", QRect(120, 600, 2295, 270), QString()},
                    {"Command1", QRect(120, 1080, 1095, 495), QStringLiteral("ログイン")},
                    {"Command2", QRect(1440, 1080, 1095, 495), QStringLiteral("キャンセル")},
                });
    DesignedWindow::ExpectControlsApart(prompt);
    // The typed password shows as one "*" per character, whatever the style's own mask.
    EXPECT_EQ(prompt.txtPass->echoMode(), QLineEdit::Password);
    // The hint is asked of the field's own style with the field passed along, so a mask set for
    // this widget alone is seen too.
    QStyleOptionFrame option;
    option.initFrom(prompt.txtPass);
    EXPECT_EQ(
        prompt.txtPass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, prompt.txtPass),
        u'*');
    EXPECT_TRUE(prompt.txtPass->text().isEmpty());
}

TEST(SignIn, ThePromptReturnsTheTrimmedLowerCasedTextOrTheCancelMarker) {
    // The third case shows the limits of the trimming: plain spaces go, but the ideographic space
    // U+3000 stays, and the full-width letter is lower-cased as well. Closing the window is not a
    // cancel: "Typed" comes back as "typed", whereas the cancel button discards the text and gives
    // "-1".
    const std::vector<std::tuple<QString, const char*, QString>> cases{
        {QStringLiteral("  SeCret "), "enter", QStringLiteral("secret")},
        {QStringLiteral("abc"), "ok", QStringLiteral("abc")},
        {QStringLiteral(" \u3000ＡBc "), "ok", QStringLiteral("\u3000ａbc")},
        {QStringLiteral("abc"), "cancel", QStringLiteral("-1")},
        {QStringLiteral("Typed"), "close", QStringLiteral("typed")},
    };
    for (const auto& [typed, how, expected] : cases) {
        frmLogin prompt;
        EXPECT_EQ(prompt.objectName(), QStringLiteral("frmLogin"));
        AnswerPrompt(prompt, typed, how);
        EXPECT_EQ(prompt.GetfrmLogin(), expected);
    }
}

TEST(SignIn, TheGateIsOffWithoutAStoredPassword) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    RecordingDialogs dialogs;
    int prompts = 0;
    // Returns the marker, so a gate that did ask would return false and fail the test instead of
    // asking forever.
    const auto prompt = [&prompts] {
        ++prompts;
        return QStringLiteral("-1");
    };
    EXPECT_TRUE(SignInGate::Run(ProgramPassword::StoredHash(*store), prompt, dialogs)); // no row
    // The row now exists but holds null; the UPDATE below then changes this same row.
    StoreRows::Add(*store, StoreRows::ProgramPassword{QVariant()});
    EXPECT_TRUE(SignInGate::Run(ProgramPassword::StoredHash(*store), prompt, dialogs));
    store->Run(QStringLiteral("UPDATE LoginPassword SET password = ''"));
    EXPECT_TRUE(SignInGate::Run(ProgramPassword::StoredHash(*store), prompt, dialogs));
    EXPECT_EQ(prompts, 0);
}

TEST(SignIn, AsksUntilRightOrCancelled) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    // Stored with spaces and a capital, yet "secret" matches below, so the password is normalised
    // before hashing just as the prompt normalises its text.
    ProgramPassword::Store(*store, QStringLiteral("  Secret "));
    const QString hash = ProgramPassword::StoredHash(*store);
    EXPECT_FALSE(hash.contains(QStringLiteral("secret")));

    RecordingDialogs dialogs;
    // One answer for each expected question: "wrong" brings the warning, "secret" ends the loop. A
    // further question would find the list empty.
    QStringList answers{QStringLiteral("wrong"), QStringLiteral("secret")};
    EXPECT_TRUE(SignInGate::Run(
        hash, [&answers] { return answers.takeFirst(); }, dialogs));
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Text, QStringLiteral("パスワードが一致しません。"));
    EXPECT_EQ(dialogs.Messages[0].Title, QStringLiteral("パスワードを確認"));
    EXPECT_EQ(dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);

    // What the prompt gives back for "  SECRET " typed in capitals with spaces.
    EXPECT_TRUE(SignInGate::Run(
        hash, [] { return QStringLiteral("secret"); }, dialogs));
    // The lambda gives "-1" every time, so the loop ends only because the gate treats it as a
    // cancel and not as one more wrong password.
    EXPECT_FALSE(SignInGate::Run(
        hash, [] { return QStringLiteral("-1"); }, dialogs));
}

TEST(SignIn, TypingTheCancelMarkerCancels) {
    frmLogin prompt;
    // Trimming and lower-casing leave "-1" as it is, so the gate cannot tell this typed text from
    // a press of the cancel button.
    AnswerPrompt(prompt, QStringLiteral("-1"), "enter");
    EXPECT_EQ(prompt.GetfrmLogin(), SignInGate::CancelMarker);
}
