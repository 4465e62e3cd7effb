/*
 * Answers prompts without a window or a wait: each call first appends what was asked to its log,
 * then takes the front entry of the matching answer queue. Because the log comes first, a prompt
 * is noted even when it ends in a cancel. Save and open file names share one log and one queue, so
 * their answers must be queued in the order in which the code under test asks.
 */
#include "support/RecordingDialogs.h"

namespace {

// The entry is popped before its null check, so a scripted cancel uses up its turn: with null then
// "a" queued, the first question is cancelled and the second gets "a".
std::optional<QString> TakeAnswer(std::deque<QString>& answers) {
    if (answers.empty())
        return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

} // namespace

UserDialogs::Answer RecordingDialogs::ShowMessage(const QString& text, const QString& title, Icon icon,
                                                  Buttons buttons) {
    Messages.append({text, title, icon, buttons});
    if (MessageAnswers.empty())
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    const Answer answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
}

std::optional<QString> RecordingDialogs::AskText(const QString& prompt, const QString& title, Echo echo,
                                                 const QString& initial) {
    Questions.append({prompt, title, echo, initial});
    return TakeAnswer(TextAnswers);
}

bool RecordingDialogs::OpenUrl(const QString& url) {
    OpenedUrls.append(url);
    return OpenUrlSucceeds;
}

std::optional<QString> RecordingDialogs::AskSaveFileName(const QString& title, const QString& filter) {
    FileQuestions.append({title, filter, QString()});
    return TakeAnswer(FileAnswers);
}

std::optional<QString> RecordingDialogs::AskOpenFileName(const QString& title, const QString& filter,
                                                         const QString& startFolder) {
    FileQuestions.append({title, filter, startFolder});
    return TakeAnswer(FileAnswers);
}

std::optional<UserDialogs::SaveChoice> RecordingDialogs::AskSaveFile(const QString& title,
                                                                     const QStringList& filters) {
    SaveQuestions.append({title, filters});
    if (SaveAnswers.empty())
        return std::nullopt;
    // A queued choice is handed out as it is; here a cancel comes only from the empty queue.
    const SaveChoice answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer;
}
