/*
 * Turns U+3000 into a plain space first, so that one split, skipping empty parts, yields the
 * lower-cased search words.
 */
#include "adnames/SearchTerms.h"

#include "platform/HalfWidthSpaces.h"

namespace SearchTerms {

QStringList Split(const QString& typed) {
    QString text = HalfWidthSpaces::Trim(typed);
    text.replace(QChar(0x3000), u' ');
    QStringList terms = text.split(u' ', Qt::SkipEmptyParts);
    for (QString& term : terms)
        term = term.toLower();
    return terms;
}

} // namespace SearchTerms
