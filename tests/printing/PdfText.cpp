/*
 * Reads a PDF back by running poppler's command-line tools and parsing their standard output, so
 * that tests can check what was really printed. A tool that does not start, takes longer than 20
 * seconds or exits with a code other than 0 gives an empty result, not an error. Callers therefore
 * check the size of the result before they index into it.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>

QStringList PdfPageTexts(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so two pages split into three pieces, and the
    // empty last piece is dropped below.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An attribute that is not found captures an empty string, which converts to 0.
double Attribute(const QString& element, const QString& name) {
    const QRegularExpression pattern(QStringLiteral("%1=\"([0-9.]+)\"").arg(name));
    return pattern.match(element).captured(1).toDouble();
}

} // namespace

QMap<QString, QString> PdfInfo(const QString& path) {
    QMap<QString, QString> info;
    const QString text =
        Run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    for (const QString& line : text.split(u'\n')) {
        // Only the first colon divides the line, so a value that holds a time keeps its own
        // colons.
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

QList<PdfPageBoxes> PdfWordBoxes(const QString& path) {
    QList<PdfPageBoxes> pages;
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The space after the name keeps closing tags from matching. The second group is the text up
    // to the next tag.
    static const QRegularExpression element(QStringLiteral("<(page|word) [^>]*>([^<]*)"));
    for (auto match = element.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        const QString found = next.captured(0);
        if (found.startsWith(QStringLiteral("<page"))) {
            pages.append({QSizeF(Attribute(found, QStringLiteral("width")),
                                 Attribute(found, QStringLiteral("height"))),
                          {},
                          {}});
        } else if (!pages.isEmpty()) {
            // Box and text are appended in the same turn, so one index serves both lists.
            pages.last().Words.append(QRectF(
                QPointF(Attribute(found, QStringLiteral("xMin")), Attribute(found, QStringLiteral("yMin"))),
                QPointF(Attribute(found, QStringLiteral("xMax")), Attribute(found, QStringLiteral("yMax")))));
            QString text = next.captured(2);
            // The ampersand is decoded last: the escaped form of a literal "&lt;" would otherwise
            // be decoded twice and end as "<".
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            pages.last().Texts.append(text);
        }
    }
    return pages;
}
