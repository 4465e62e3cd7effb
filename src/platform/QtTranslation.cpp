#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <mutex>

namespace {

// Qt's Japanese texts, found and read the first time Qt asks for one of them: most runs of the
// tool never show one, and finding and reading them took a tenth of every start.
class JapaneseOnFirstUse : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        // Without the file the translator stays empty and Qt keeps its own texts.
        std::call_once(Loaded, [this] {
            [[maybe_unused]] const bool read =
                Texts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        });
        return Texts.translate(context, sourceText, disambiguation, n);
    }

private:
    mutable std::once_flag Loaded;
    mutable QTranslator Texts;
};

} // namespace

namespace QtTranslation {

std::unique_ptr<QTranslator> InstallJapanese() {
    auto translator = std::make_unique<JapaneseOnFirstUse>();
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace QtTranslation
