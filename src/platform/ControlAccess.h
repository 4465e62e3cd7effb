#pragma once

#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QWidget;

// What a window gives the keyboard and a screen reader: the order of its Tab stops, the
// names of its controls, the status labels that speak, Escape.
namespace ControlAccess {

// Tab and Shift+Tab visit these controls in this order, each once; any other control of the
// window is reached by the mouse only. An item view is one stop (arrows move inside it), and a
// scroll bar becomes a stop that the arrow keys move. A ring marks the focus where the style
// draws none (scroll bars, lists, grids, text areas, pictures).
void SetTabOrder(QWidget* window, const QList<QWidget*>& order);

// The name a screen reader says for a control that has no caption of its own (for a
// drop-down list also its description).
void Name(QWidget* control, const QString& name);

// The items of a drop-down list that carry a key out of sight are read without it.
void SpeakItemsAs(QComboBox* list, const std::function<QString(const QString& item)>& spoken);

// Shows the text in a label whose changes a screen reader speaks: the label's name is the
// whole text (which the label may show cut), and each change of it sends the name-change
// event.
void ShowStatus(QLabel* label, const QString& text, const QString& shown);
void ShowStatus(QLabel* label, const QString& text);

// Escape closes a window that is not a dialog, as it closes a dialog.
void CloseOnEscape(QWidget* window);

} // namespace ControlAccess
