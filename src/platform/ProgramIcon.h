#pragma once

#include <QIcon>

// The program's icon on every window: the installed icon theme's "perukion" (the desktop's own
// size and style), or the icon built into the program where no theme has it (a build, a portable
// folder).
namespace ProgramIcon {

QIcon Load();
// Gives it to every window of the application, as its default window icon.
void Install();

} // namespace ProgramIcon
