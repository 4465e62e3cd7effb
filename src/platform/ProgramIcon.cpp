#include "platform/ProgramIcon.h"

#include <QGuiApplication>

// A resource of a static library is registered only when asked for, and from outside any
// namespace.
static void RegisterBuiltInIcon() {
    Q_INIT_RESOURCE(program_icon);
}

namespace {

QIcon BuiltIn() {
    RegisterBuiltInIcon();
    QIcon icon;
    for (const char* size : {"48", "256"})
        icon.addFile(QStringLiteral(":/perukion/perukion-%1.png").arg(QLatin1String(size)));
    return icon;
}

} // namespace

QIcon ProgramIcon::Load() {
    return QIcon::fromTheme(QStringLiteral("perukion"), BuiltIn());
}

void ProgramIcon::Install() {
    QGuiApplication::setWindowIcon(Load());
}
