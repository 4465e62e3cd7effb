#pragma once

#include <QTranslator>
#include <memory>

// Qt's own texts (standard buttons, file and input dialogs) in Japanese, as every other text of
// the program is, whatever the system's language.
namespace QtTranslation {

// Installs Qt's Japanese translation into the running application for as long as the returned
// translator lives (null when the application refused it). The translation is read when Qt first
// asks for a text; where this machine has none, Qt's texts stay as Qt has them.
std::unique_ptr<QTranslator> InstallJapanese();

} // namespace QtTranslation
