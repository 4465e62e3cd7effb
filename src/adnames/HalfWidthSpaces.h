#pragma once

#include <QString>

// The window's texts lose only their half-width spaces at the ends: full-width spaces and
// line breaks there are part of what the user typed.
namespace HalfWidthSpaces {

QString Trim(const QString& text);

} // namespace HalfWidthSpaces
