/*
 * Declares the Qt form of the dialogs behind UserDialogs, so that code holding only that interface
 * can show messages, ask for texts and files and set the wait cursor. Its one piece of state links
 * the calls of SetWaitCursor.
 */
#pragma once

#include "platform/UserDialogs.h"

class QWidget;

class QtUserDialogs : public UserDialogs {
public:
    Answer ShowMessage(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    // The same defaults as UserDialogs, for callers that hold this class itself.
    std::optional<QString> AskText(const QString& prompt, const QString& title, Echo echo = Echo::Normal,
                                   const QString& initial = QString()) override;
    void Beep() override;
    void SetWaitCursor(bool waiting) override;
    bool OpenUrl(const QString& url) override;
    std::optional<QString> AskSaveFileName(const QString& title, const QString& filter) override;
    std::optional<SaveChoice> AskSaveFile(const QString& title, const QStringList& filters) override;
    std::optional<QString> AskOpenFileName(const QString& title, const QString& filter,
                                           const QString& startFolder) override;

private:
    // Wait cursors set by this object and not yet taken back; never below zero.
    int WaitDepth = 0;
};
