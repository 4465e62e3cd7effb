// The search pattern matcher on any term and text: it ends, and a term without any special
// character matches exactly where the text contains it.
#include "FuzzInput.h"
#include "adnames/SearchPattern.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const QString term = input.TakeText();
    const QString text = QString::fromUtf8(input.Rest());
    const bool found = SearchPattern(term).IsFoundIn(text);
    static const QString special = QStringLiteral("?*#[");
    const bool plain = std::none_of(term.cbegin(), term.cend(), [](QChar c) { return special.contains(c); });
    if (plain)
        FUZZ_CHECK(found == text.contains(term), term + QStringLiteral(" in ") + text);
    // A run wildcard on each side of a term never finds less than the term alone.
    if (found)
        FUZZ_CHECK(SearchPattern(u'*' + term + u'*').IsFoundIn(text), term);
    return 0;
}
