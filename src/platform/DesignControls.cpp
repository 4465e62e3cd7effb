/*
 * Creates Qt controls from a design name, a caption and a place in twips, and adjusts their look.
 * The Make functions go through Place, and the parent widget given to them owns the new control.
 */
#include "platform/DesignControls.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace DesignControls {

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& twips) {
    auto* button = Place(new QPushButton(caption, parent), name, twips);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& twips) {
    return Place(new QLabel(caption, parent), name, twips);
}

QLabel* MakeWrappedLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& twips,
                         Qt::Alignment side) {
    QLabel* label = MakeLabel(parent, name, caption, twips);
    label->setWordWrap(true);
    label->setAlignment(side | Qt::AlignTop);
    return label;
}

QLineEdit* MakeLineEdit(QWidget* parent, const QString& name, const QRect& twips) {
    return Place(new QLineEdit(parent), name, twips);
}

void ShowFromStart(QLineEdit* box, const QString& text) {
    box->setText(text);
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    box->setCursorPosition(0);
    box->setToolTip(text);
}

void ShowStarsWhenMasked(QLineEdit* box) {
    // 42 is the character code of "*".
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QComboBox* MakeList(QWidget* parent, const QString& name, const QRect& twips) {
    auto* list = Place(new QComboBox(parent), name, twips);
    list->setEditable(false);
    return list;
}

void SetForeColor(QWidget* control, const QColor& colour) {
    // Changes a copy of the control's palette, so its other colours stay.
    QPalette colours = control->palette();
    colours.setColor(QPalette::WindowText, colour);
    control->setPalette(colours);
}

void CenterOnScreen(QWidget* window) {
    // The window needs its final size first, as half of it is subtracted.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace DesignControls
