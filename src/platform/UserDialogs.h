#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every message box, input box, beep, wait cursor and URL hand-off goes through here,
// so that windows can be driven by tests with scripted answers.
class UserDialogs {
public:
    enum class Icon { None, Error, Warning, Information };
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };
    enum class Echo { Normal, Password };

    virtual ~UserDialogs() = default;

    virtual Answer ShowMessage(const QString& text, const QString& title, Icon icon,
                               Buttons buttons = Buttons::Ok) = 0;
    // Returns nullopt when the user cancels. A password is masked as it is typed; the box starts
    // with the initial text.
    virtual std::optional<QString> AskText(const QString& prompt, const QString& title,
                                           Echo echo = Echo::Normal, const QString& initial = QString()) = 0;
    virtual void Beep() = 0;
    virtual void SetWaitCursor(bool waiting) = 0;
    virtual bool OpenUrl(const QString& url) = 0;
    // Returns nullopt when the user cancels.
    virtual std::optional<QString> AskSaveFileName(const QString& title, const QString& filter) = 0;

    struct SaveChoice {
        QString Path;
        int FilterIndex = 0; // which of the offered filters the user kept
    };
    // A file name with one of several kinds, such as "CSVファイル (*.csv)". The dialog does not ask
    // about an existing file: the caller checks the path and asks. Nullopt when the user cancels.
    // Without a dialog of its own, an implementation offers the first kind alone.
    virtual std::optional<SaveChoice> AskSaveFile(const QString& title, const QStringList& filters) {
        const auto path = AskSaveFileName(title, filters.value(0));
        if (!path)
            return std::nullopt;
        return SaveChoice{*path, 0};
    }
    // Starts in startFolder; returns nullopt when the user cancels.
    virtual std::optional<QString> AskOpenFileName(const QString& title, const QString& filter,
                                                   const QString& startFolder) = 0;
};
