#include "support/DesignedWindow.h"

#include "platform/Twips.h"

#include <QFrame>
#include <QGroupBox>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The controls that a container holds: its visible child widgets of the program's own naming,
// not the parts that Qt's compound widgets make for themselves.
std::vector<const QWidget*> ControlsOf(const QWidget& container) {
    std::vector<const QWidget*> controls;
    for (const QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(&container) || child->objectName().isEmpty() ||
            child->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        controls.push_back(child);
    }
    return controls;
}

// A plain frame or group holds designed controls of its own; any other widget is one control.
bool IsContainer(const QWidget& widget) {
    const QString kind = QString::fromLatin1(widget.metaObject()->className());
    return kind == QStringLiteral("QFrame") || kind == QStringLiteral("QGroupBox") ||
           kind == QStringLiteral("QWidget");
}

bool IsDesignedOverlap(const std::vector<std::pair<QString, QString>>& designed, const QString& a,
                       const QString& b) {
    return std::any_of(designed.cbegin(), designed.cend(), [&](const auto& pair) {
        return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
    });
}

void ExpectApart(const QWidget& container, const std::vector<std::pair<QString, QString>>& designed) {
    const std::vector<const QWidget*> controls = ControlsOf(container);
    const QRect inside = container.rect();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QWidget& control = *controls[i];
        const QString name = control.objectName();
        // The only control of a frame may fill it past its edges: the frame clips it (a page
        // shown without its own border).
        if ((controls.size() > 1 || !container.parentWidget()) &&
            !IsDesignedOverlap(designed, name, container.objectName())) {
            EXPECT_TRUE(inside.contains(control.geometry()))
                << name.toStdString() << " lies outside " << container.objectName().toStdString();
        }
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QString other = controls[j]->objectName();
            if (IsDesignedOverlap(designed, name, other))
                continue;
            EXPECT_FALSE(control.geometry().intersects(controls[j]->geometry()))
                << name.toStdString() << " overlaps " << other.toStdString();
        }
        if (IsContainer(control))
            ExpectApart(control, designed);
    }
}

} // namespace

namespace DesignedWindow {

void ExpectDesignedControls(const QWidget& window, const std::vector<DesignedControl>& controls) {
    for (const DesignedControl& designed : controls) {
        SCOPED_TRACE(designed.Name.toStdString());
        const auto* control = window.findChild<QWidget*>(designed.Name);
        ASSERT_NE(control, nullptr);
        if (designed.Twips) {
            const QRect& t = *designed.Twips;
            EXPECT_EQ(control->geometry(), Twips::ToPixelRect(t.x(), t.y(), t.width(), t.height()));
        }
        if (designed.Caption) {
            const QByteArray property = qobject_cast<const QGroupBox*>(control) ? "title" : "text";
            // A caption is compared as shown: a mnemonic's marker is no part of its text.
            QString shown = control->property(property.constData()).toString();
            shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
            EXPECT_EQ(shown, *designed.Caption);
        }
    }
}

void ExpectControlsApart(const QWidget& window,
                         const std::vector<std::pair<QString, QString>>& designedOverlaps) {
    SCOPED_TRACE(window.objectName().toStdString());
    ExpectApart(window, designedOverlaps);
}

} // namespace DesignedWindow
