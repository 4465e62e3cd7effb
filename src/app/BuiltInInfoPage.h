#pragma once

#include <QString>

// What the main window's panel shows when the maker's info page cannot be had: the
// program's name and version and the day's routine, so that a newcomer never faces a
// blank area.
namespace BuiltInInfoPage {

QString Html();

} // namespace BuiltInInfoPage
