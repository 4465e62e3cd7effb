#pragma once

#include "platform/UserDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

// Notes every prompt the code shows and answers from a script, so a test can say
// "the user cancels the ID box" and then check the message that followed.
class RecordingDialogs : public UserDialogs {
public:
    struct Message {
        QString Text;
        QString Title;
        Icon IconKind;
        Buttons ButtonKind;
    };
    struct Question {
        QString Prompt;
        QString Title;
        Echo EchoKind;
        QString Initial;
    };

    Answer ShowMessage(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    std::optional<QString> AskText(const QString& prompt, const QString& title, Echo echo,
                                   const QString& initial) override;
    void Beep() override { ++Beeps; }
    void SetWaitCursor(bool waiting) override { WaitCursor = waiting; }
    bool OpenUrl(const QString& url) override;
    std::optional<QString> AskSaveFileName(const QString& title, const QString& filter) override;
    std::optional<SaveChoice> AskSaveFile(const QString& title, const QStringList& filters) override;
    std::optional<QString> AskOpenFileName(const QString& title, const QString& filter,
                                           const QString& startFolder) override;

    struct FileQuestion {
        QString Title;
        QString Filter;
        QString StartFolder;
    };

    // Answers used in order; when they run out, messages get Ok (Yes for a Yes/No question)
    // and questions a cancel. FileAnswers serve both the save and the open dialogs.
    // A null QString answers a question with a cancel, an empty one with empty text.
    std::deque<Answer> MessageAnswers;
    std::deque<QString> TextAnswers;
    std::deque<QString> FileAnswers;
    // For AskSaveFile; a cancel when they run out.
    std::deque<SaveChoice> SaveAnswers;

    QList<Message> Messages;
    QList<Question> Questions;
    QList<FileQuestion> FileQuestions;
    QStringList OpenedUrls;
    // What OpenUrl answers: whether the desktop took the address.
    bool OpenUrlSucceeds = true;
    struct SaveQuestion {
        QString Title;
        QStringList Filters;
    };
    QList<SaveQuestion> SaveQuestions;
    int Beeps = 0;
    bool WaitCursor = false;
};
