#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

// One control of a designed window: its objectName, its place in twips and its caption (the
// text of a label, button or box), each checked only where given.
struct DesignedControl {
    QString Name;
    std::optional<QRect> Twips;
    std::optional<QString> Caption;
};

namespace DesignedWindow {

// Expects every control of the table in the window, by name, at its place and with its caption.
void ExpectDesignedControls(const QWidget& window, const std::vector<DesignedControl>& controls);

// Expects that no two visible controls of the window (or of one of its frames) overlap and that
// each lies inside the window or frame that holds it, so that no added control can cover
// another. What the design itself has is named in designedOverlaps: two controls that overlap,
// or a control and the window it reaches past.
void ExpectControlsApart(const QWidget& window,
                         const std::vector<std::pair<QString, QString>>& designedOverlaps = {});

} // namespace DesignedWindow
