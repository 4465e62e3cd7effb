#pragma once

#include <QString>

class OutputFileCheck;
class UserDialogs;

// The windows' way to a file the user named: a refused path is explained, an existing file is
// replaced only when the user says so.
namespace OutputFilePrompt {

// True when the program may write the path; every refusal and question goes through dialogs
// under the given title.
bool Confirm(UserDialogs& dialogs, const OutputFileCheck& check, const QString& path, const QString& title);

} // namespace OutputFilePrompt
