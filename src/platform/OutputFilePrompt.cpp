/*
 * Turns the verdict of OutputFileCheck into a yes or no, asking or informing the user where
 * needed.
 */
#include "platform/OutputFilePrompt.h"

#include "platform/OutputFileCheck.h"
#include "platform/UserDialogs.h"

namespace OutputFilePrompt {

bool Confirm(UserDialogs& dialogs, const OutputFileCheck& check, const QString& path, const QString& title) {
    const OutputFileCheck::Result result = check.Check(path);
    switch (result.Kind) {
    case OutputFileCheck::Verdict::New:
        return true;
    case OutputFileCheck::Verdict::Existing:
        // Only Ok counts as consent; Cancel or a closed box leaves the existing file alone.
        return dialogs.ShowMessage(OutputFileCheck::OverwriteQuestion(path), title,
                                   UserDialogs::Icon::Warning,
                                   UserDialogs::Buttons::OkCancel) == UserDialogs::Answer::Ok;
    case OutputFileCheck::Verdict::Refused:
        // A refusal leaves the switch to be explained below, with no way for the user to override
        // it.
        break;
    }
    dialogs.ShowMessage(result.Message, title, UserDialogs::Icon::Warning);
    return false;
}

} // namespace OutputFilePrompt
