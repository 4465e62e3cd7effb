#pragma once

#include "platform/UserDialogs.h"

// The dialogs of a benchmark: nothing is shown, every question is cancelled and a message is
// taken as read, so that a window's work is measured without anyone at it.
class NullDialogs : public UserDialogs {
public:
    Answer ShowMessage(const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    std::optional<QString> AskText(const QString& prompt, const QString& title, Echo echo,
                                   const QString& initial) override;
    void Beep() override;
    void SetWaitCursor(bool waiting) override;
    bool OpenUrl(const QString& url) override;
    std::optional<QString> AskSaveFileName(const QString& title, const QString& filter) override;
    std::optional<QString> AskOpenFileName(const QString& title, const QString& filter,
                                           const QString& startFolder) override;
};
