/*
 * Drives the real text input box from a timer and checks its title, its echo mode and the returned
 * text.
 */
#include "platform/QtUserDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(QtUserDialogs, AsksForTextAndMasksAPassword) {
    QtUserDialogs dialogs;
    const struct {
        UserDialogs::Echo Echo;
        QLineEdit::EchoMode Mode;
        bool Accept;
        std::optional<QString> Answer;
    } cases[]{
        {UserDialogs::Echo::Normal, QLineEdit::Normal, true, QStringLiteral("typed")},
        {UserDialogs::Echo::Password, QLineEdit::Password, true, QStringLiteral("typed")},
        {UserDialogs::Echo::Password, QLineEdit::Password, false, std::nullopt},
    };
    for (const auto& test : cases) {
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        QString title;
        // Answers the box once it is open.
        QTimer::singleShot(0, [&] {
            // The box exists only while AskText runs, so its properties are copied out here for
            // the checks below. The assertion leaves just this lambda.
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            mode = box->textEchoMode();
            title = box->windowTitle();
            box->setTextValue(QStringLiteral("typed"));
            test.Accept ? box->accept() : box->reject();
        });
        // Blocks in the box's own event loop, which fires the timer queued above. A rejected box
        // must give no value, even though text was typed.
        EXPECT_EQ(dialogs.AskText(QStringLiteral("入力してください。"), QStringLiteral("入力"), test.Echo),
                  test.Answer);
        EXPECT_EQ(mode, test.Mode);
        EXPECT_EQ(title, QStringLiteral("入力"));
    }
}
