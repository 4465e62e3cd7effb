#pragma once

#include "platform/Twips.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Controls made as the window designs give them: a design name, a caption and a place in twips.
namespace DesignControls {

// The designed window frames: a fixed dialog frame, and a sizable one that maximises but
// has no minimise button. Each goes with Qt::Dialog, or Qt::Window for the main window.
constexpr Qt::WindowFlags FixedFrameHints = Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
constexpr Qt::WindowFlags SizableFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                              Qt::WindowCloseButtonHint;

// Gives the control its design name and puts it at its designed place.
template <typename Control> Control* Place(Control* control, const QString& name, const QRect& twips) {
    control->setObjectName(name);
    control->setGeometry(Twips::ToPixelRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return control;
}

// The designs have no default button: Enter presses none that lacks the focus.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& twips);
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& twips);
// A caption that wraps inside its place from the top, as a designed multi-line label does.
QLabel* MakeWrappedLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& twips,
                         Qt::Alignment side = Qt::AlignLeft);
// Grows a label from its designed top-left corner until its whole caption shows, where the
// substituted font runs wider than the designed one: a wrapped label downward to the lines it
// needs, a one-line label to the right to its text's width. Only for a label with free space
// there; a caption that fits keeps its designed size.
void GrowToCaption(QLabel* label);
QLineEdit* MakeLineEdit(QWidget* parent, const QString& name, const QRect& twips);
// Shows a text from its start, as a box that has not been typed into does, and the whole of it
// in a tooltip: an address's host is at its start.
void ShowFromStart(QLineEdit* box, const QString& text);
// A masked box shows "*" for every character, as the designs' password boxes do, whatever the
// style's own mask is.
void ShowStarsWhenMasked(QLineEdit* box);
// A drop-down list that takes no typing.
QComboBox* MakeList(QWidget* parent, const QString& name, const QRect& twips);

// The designed ForeColor of a caption.
void SetForeColor(QWidget* control, const QColor& colour);

// The designed start-up position: the middle of the screen.
void CenterOnScreen(QWidget* window);

} // namespace DesignControls
