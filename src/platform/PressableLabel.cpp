#include "platform/PressableLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// What a screen reader reads of the label: a push button while it can be pressed, else a label.
class PressableLabelAccessible : public QAccessibleWidget {
public:
    explicit PressableLabelAccessible(PressableLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        return Label()->IsPressable() ? QAccessible::Button : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = Label()->text();
        return text;
    }

    QStringList actionNames() const override {
        return Label()->IsPressable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action != pressAction() || !Label()->IsPressable())
            return;
        // The action may open a modal window: the reader's call returns first, as a button's does.
        QPointer<PressableLabel> label = Label();
        QTimer::singleShot(0, label, [label] {
            if (label && label->IsPressable())
                emit label->Pressed();
        });
    }

private:
    PressableLabel* Label() const { return static_cast<PressableLabel*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(PressableLabel::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new PressableLabelAccessible(static_cast<PressableLabel*>(object));
    return nullptr;
}

} // namespace

PressableLabel::PressableLabel(QWidget* parent) : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
}

void PressableLabel::SetPressable(bool pressable) {
    Pressable = pressable;
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void PressableLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (Pressable && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit Pressed();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PressableLabel::mousePressEvent(QMouseEvent* event) {
    // The press is taken, so that the release comes here and not to the window below.
    if (Pressable && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void PressableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (Pressable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Pressed();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void PressableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A label has no focus frame of the style's: a line in the highlight colour round it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
