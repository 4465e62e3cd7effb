/*
 * Refuses a name when no program is shown, then brings the name into its stored form and only then
 * checks its length, so that the limits apply to exactly what is stored.
 */
#include "adnames/ProgramNameRule.h"

#include "platform/HalfWidthSpaces.h"

namespace ProgramNameRule {

Outcome Check(const QString& shownProId, const QString& typedName) {
    const QString cannotStore = QStringLiteral("登録できません");
    if (HalfWidthSpaces::Trim(shownProId).isEmpty())
        return {Refusal{cannotStore, QStringLiteral("広告が選択されていません。")}, QString()};

    QString name = typedName;
    // Existing CR LF pairs become LF first; otherwise the next replacement would turn them into CR
    // CR LF. A lone LF grows by one unit: "abc\nd" has 5, counts as 6 and is accepted.
    name.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    name.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    name = HalfWidthSpaces::Trim(name);
    const qsizetype length = name.size();
    if (length < ShortestLength)
        return {
            Refusal{cannotStore, QStringLiteral("登録ミスを防止するため、５文字以下の登録はできません。")},
            QString()};
    if (length > LongestLength)
        return {Refusal{QStringLiteral("文字が長すぎます"),
                        QString::number(length) +
                            QStringLiteral("文字です。\r\n100文字以内で設定してください。")},
                QString()};
    return {std::nullopt, name};
}

} // namespace ProgramNameRule
