#pragma once

#include <QString>

// Texts typed or read lose only their half-width spaces (U+0020) at the ends: full-width spaces,
// tabs and line breaks there are part of the text.
namespace HalfWidthSpaces {

QString Trim(const QString& text);

} // namespace HalfWidthSpaces
