#include "platform/FontSubstitutions.h"

namespace FontSubstitutions {

void Install() {
    const QString proportionalGothic = QStringLiteral("IPAPGothic");
    const QString proportionalMincho = QStringLiteral("IPAPMincho");
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), proportionalGothic);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), proportionalGothic);
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), proportionalMincho);
    QFont::insertSubstitution(QStringLiteral("MS PMincho"), proportionalMincho);
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), proportionalGothic);
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho"));
}

QFont DesignFont(const QString& name, double points) {
    QFont font(name);
    font.setPointSizeF(points);
    return font;
}

} // namespace FontSubstitutions
