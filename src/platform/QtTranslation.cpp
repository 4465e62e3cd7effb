/*
 * Loads and installs Qt's Japanese texts; the caller must keep the returned translator, since its
 * destructor takes it out of the application again.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace QtTranslation {

std::unique_ptr<QTranslator> InstallJapanese() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace QtTranslation
