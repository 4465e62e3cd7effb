#pragma once

#include <QTranslator>
#include <memory>

// Qt's own texts (standard buttons, file and input dialogs) in Japanese, as every other text of
// the program is, whatever the system's language.
namespace QtTranslation {

// Installs Qt's Japanese translation into the running application for as long as the returned
// translator lives; null when the translation is not installed on this machine.
std::unique_ptr<QTranslator> InstallJapanese();

} // namespace QtTranslation
