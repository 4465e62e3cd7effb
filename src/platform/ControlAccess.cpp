#include "platform/ControlAccess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeySequence>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>

namespace ControlAccess {

namespace {

bool InsideOneOf(const QWidget* widget, const QWidget* window, const QList<QWidget*>& controls) {
    for (const QWidget* up = widget; up && up != window; up = up->parentWidget()) {
        if (controls.contains(up))
            return true;
    }
    return false;
}

// The style draws no focus on a scroll bar, a list, a grid, a text area or a picture (only a
// current item, where there is one): a ring in the highlight colour marks the one that has the
// keyboard.
void MarkFocusOf(QWidget* window, const QList<QWidget*>& ringed) {
    auto* ring = new QFocusFrame(window);
    QPalette colours = ring->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
    ring->setPalette(colours);
    QObject::connect(qApp, &QApplication::focusChanged, ring, [ring, ringed](QWidget*, QWidget* now) {
        ring->setWidget(ringed.contains(now) ? now : nullptr);
    });
}

} // namespace

void SetTabOrder(QWidget* window, const QList<QWidget*>& order) {
    QList<QWidget*> ringed;
    for (QWidget* control : order) {
        if (auto* view = qobject_cast<QAbstractItemView*>(control))
            view->setTabKeyNavigation(false);
        if (qobject_cast<QScrollBar*>(control))
            control->setFocusPolicy(Qt::StrongFocus);
        if (qobject_cast<QScrollBar*>(control) || qobject_cast<QAbstractScrollArea*>(control))
            ringed.append(control);
    }
    if (!ringed.isEmpty())
        MarkFocusOf(window, ringed);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A window of its own (the chart beside the report window) keeps its own order.
        if (widget->window() != window || (widget->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        if (!InsideOneOf(widget, window, order))
            widget->setFocusPolicy(widget->focusPolicy() == Qt::TabFocus ? Qt::NoFocus : Qt::ClickFocus);
    }
    for (qsizetype index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order.at(index - 1), order.at(index));
}

void Name(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
    // On Linux Qt reads a drop-down list by its chosen item and ignores its name: what the
    // list is for goes in its description too, which a screen reader reads after the item.
    if (qobject_cast<QComboBox*>(control))
        control->setAccessibleDescription(name);
}

void SpeakItemsAs(QComboBox* list, const std::function<QString(const QString& item)>& spoken) {
    for (int index = 0; index < list->count(); ++index)
        list->setItemData(index, spoken(list->itemText(index)), Qt::AccessibleTextRole);
}

void ShowStatus(QLabel* label, const QString& text, const QString& shown) {
    label->setText(shown);
    // A new name sends the name-change event that a screen reader speaks; a label with a name
    // of its own sends none for its text.
    label->setAccessibleName(text);
}

void ShowStatus(QLabel* label, const QString& text) {
    ShowStatus(label, text, text);
}

void CloseOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

} // namespace ControlAccess
