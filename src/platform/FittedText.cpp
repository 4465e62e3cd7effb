/*
 * Shortens texts to the room a label has, measuring them with the metrics of the label's font.
 * Wrapped searches for the longest beginning that still fits with its ellipsis, and MiddleElided
 * leaves a single line to Qt's own eliding.
 */
#include "platform/FittedText.h"

#include <QFontMetrics>

namespace FittedText {

namespace {

bool Fits(const QFontMetrics& metrics, const QString& text, const QSize& box) {
    // The same measure a word-wrapping label takes for its text.
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    // The box's width has already gone into the wrapping, so only the height is compared; the
    // measuring rectangle is made very tall so as not to limit it.
    return needed.height() <= box.height();
}

} // namespace

QString Wrapped(const QString& text, const QFont& font, const QSize& box) {
    const QFontMetrics metrics(font);
    if (Fits(metrics, text, box))
        return text;
    const QString ellipsis(QChar(0x2026));
    qsizetype fitting = 0;
    qsizetype tooLong = text.size();
    // Halves the range between a length that fits and one that does not. With 10 characters of
    // which 6 fit, it tries 5, 7 and 6 and stops at 6. If no length fits, fitting stays 0 and the
    // ellipsis stands alone.
    while (tooLong - fitting > 1) {
        const qsizetype middle = (fitting + tooLong) / 2;
        if (Fits(metrics, text.left(middle) + ellipsis, box))
            fitting = middle;
        else
            tooLong = middle;
    }
    QString shown = text.left(fitting);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + ellipsis;
}

QString MiddleElided(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, width);
}

} // namespace FittedText
