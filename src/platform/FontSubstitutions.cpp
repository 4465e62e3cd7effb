/*
 * Registers replacements for the Windows font names with Qt and sets the application's default
 * font. Install relies on DesignFont for that default, which is itself asked for by its Windows
 * name and so goes through the same mapping.
 */
#include "platform/FontSubstitutions.h"

#include <QGuiApplication>

namespace FontSubstitutions {

void Install() {
    const QString proportionalGothic = QStringLiteral("IPAPGothic");
    const QString proportionalMincho = QStringLiteral("IPAPMincho");
    // Each face is entered under its Japanese and its English name, because Qt looks a
    // substitution up by the family name as given. Proportional faces go to the IPAP fonts and
    // fixed-pitch ones to the IPA fonts, so that columns aligned by character width stay aligned.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), proportionalGothic);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), proportionalGothic);
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), proportionalMincho);
    QFont::insertSubstitution(QStringLiteral("MS PMincho"), proportionalMincho);
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), proportionalGothic);
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho"));
    // The windows were laid out for this face; wider default faces cut their captions off.
    QGuiApplication::setFont(DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
}

QFont DesignFont(const QString& name, double points) {
    QFont font(name);
    // The size is set as a fraction-capable value, so a design size such as 9.75 points is not
    // rounded to a whole one.
    font.setPointSizeF(points);
    return font;
}

} // namespace FontSubstitutions
