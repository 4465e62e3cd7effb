#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// Texts cut to the place a label has for them, so that nothing runs past its area; the caller
// shows the whole text in a tooltip when it was cut.
namespace FittedText {

// The text as it wraps into the box, cut with "…" at the end of the last line that fits.
QString Wrapped(const QString& text, const QFont& font, const QSize& box);
// One line of the width, cut in the middle, so a path keeps its start and its file name.
QString MiddleElided(const QString& text, const QFont& font, int width);

} // namespace FittedText
