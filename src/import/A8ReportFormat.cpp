/*
 * Holds the report's column names in order and derives from them the lookups by column number and
 * the header check. Column numbers start at 1 and list indexes at 0, hence the subtraction in each
 * lookup.
 */
#include "import/A8ReportFormat.h"

namespace A8ReportFormat {

// The order must follow the Column enum, and the length must equal ColumnCount.
const QStringList& ColumnNames() {
    static const QStringList names{
        QStringLiteral("広告主ID"),
        QStringLiteral("広告主名"),
        QStringLiteral("カテゴリ"),
        QStringLiteral("プログラムID"),
        QStringLiteral("プログラム名"),
        QStringLiteral("URL"),
        QStringLiteral("開始日"),
        QStringLiteral("終了日"),
        QStringLiteral("プログラム説明文"),
        QStringLiteral("契約日"),
        QStringLiteral("今月の報酬額"),
        QStringLiteral("先月の報酬額"),
        QStringLiteral("前々月までの報酬額"),
        QStringLiteral("昨日売上速報"),
        QStringLiteral("未確定速報"),
        QStringLiteral("昨日売上数"),
        QStringLiteral("昨日リード数"),
        QStringLiteral("昨日クリック数"),
        QStringLiteral("昨日インプレッション数"),
        QStringLiteral("クリック率(%)"),
        QStringLiteral("状態"),
    };
    return names;
}

// The record needs at least as many values as the column's number, as at() does not check the
// range for the caller.
QString Cell(const QStringList& values, Column column) {
    return values.at(column - 1);
}

QString ColumnName(int column) {
    if (column < 1 || column > ColumnCount)
        return QString();
    return ColumnNames().at(column - 1);
}

QString HeaderText() {
    QStringList quoted;
    for (const QString& name : ColumnNames())
        quoted.append(u'"' + name + u'"');
    return quoted.join(u',');
}

// Walks both texts at once and stops at the first difference, so a large file costs no more than
// its beginning. A text that ends before the header does, such as an empty one, gives false.
bool BeginsWithHeader(const QString& fileText) {
    // As if every line break were taken out of the text, but only as far as the header reaches.
    const QString header = HeaderText();
    qsizetype matched = 0;
    for (qsizetype i = 0; i < fileText.size() && matched < header.size(); ++i) {
        const QChar c = fileText.at(i);
        if (c == u'\r' || c == u'\n')
            continue;
        if (c != header.at(matched))
            return false;
        ++matched;
    }
    return matched == header.size();
}

} // namespace A8ReportFormat
