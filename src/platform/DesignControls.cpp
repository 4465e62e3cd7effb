#include "platform/DesignControls.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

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

void GrowToCaption(QLabel* label) {
    const QMargins edges = label->contentsMargins() +
                           QMargins(label->margin(), label->margin(), label->margin(), label->margin());
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            label->resize(label->width(), needed);
        return;
    }
    const int needed =
        static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text()))) +
        edges.left() + edges.right();
    if (needed > label->width())
        label->resize(needed, label->height());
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
