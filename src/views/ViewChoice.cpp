/*
 * Turns the words given to the tool into a report view with checked arguments, or into a Japanese
 * message saying why that failed. Parse looks the view up in ReportViewTable, takes one word for
 * each argument the view declares, tests it with Refusal before Store keeps it, and then accepts
 * the view's flag. Of builds a choice from a kind and ready arguments without these checks. Build
 * fills in the period's name from the store and hands over to the view, so it needs a choice whose
 * View is set.
 */
#include "views/ViewChoice.h"

#include "program/AffiliateServices.h"
#include "reports/PeriodList.h"
#include "views/ReportViewTable.h"

#include <QDate>
#include <QRegularExpression>

namespace {

bool IsKnownService(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        // The comparison is exact, so a key typed in another letter case is refused.
        if (service.AFID == afid)
            return true;
    }
    return false;
}

QString ServiceKeys() {
    QStringList keys;
    for (const AffiliateService& service : AffiliateServices::All())
        keys << service.AFID;
    return keys.join(QStringLiteral(", "));
}

QString ArgumentName(ReportView::Argument argument) {
    switch (argument) {
    case ReportView::Argument::Month:
        return QStringLiteral("年月 (YYYYMM)");
    case ReportView::Argument::Date:
        return QStringLiteral("日付 (YYYY/MM/DD)");
    case ReportView::Argument::Service:
        return QStringLiteral("サービス (%1)").arg(ServiceKeys());
    }
    return QString();
}

// Why the word cannot be the argument, or empty when it can.
QString Refusal(ReportView::Argument argument, const QString& word) {
    switch (argument) {
    case ReportView::Argument::Month:
        return ViewWords::IsYearMonth(word)
                   ? QString()
                   : QStringLiteral("年月が正しくありません（YYYYMM で指定してください）: %1").arg(word);
    case ReportView::Argument::Date:
        return ViewWords::IsDate(word)
                   ? QString()
                   : QStringLiteral("日付が正しくありません（YYYY/MM/DD で指定してください）: %1").arg(word);
    case ReportView::Argument::Service:
        return IsKnownService(word)
                   ? QString()
                   : QStringLiteral("そのサービスはありません（%1）: %2").arg(ServiceKeys(), word);
    }
    // A new kind of argument needs its own case above: falling out of the switch returns an empty
    // text, which Parse takes as accepted.
    return QString();
}

void Store(ViewArguments& arguments, ReportView::Argument argument, const QString& word) {
    switch (argument) {
    case ReportView::Argument::Month:
        arguments.Month = word;
        break;
    case ReportView::Argument::Date:
        arguments.Date = word;
        break;
    case ReportView::Argument::Service:
        arguments.Service = word;
        break;
    }
}

// View stays null here, which is how a refusal differs from a choice that Build can use.
ViewChoice Refused(const QString& error) {
    ViewChoice choice;
    choice.Message = error;
    return choice;
}

} // namespace

namespace ViewWords {

bool IsYearMonth(const QString& text) {
    static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{4})([0-9]{2})$"));
    const QRegularExpressionMatch match = yearMonth.match(text);
    // The first day stands in for the month so that QDate checks the range: 200512 passes, while
    // 200513 has no valid date.
    return match.hasMatch() && QDate(match.captured(1).toInt(), match.captured(2).toInt(), 1).isValid() &&
           match.captured(1).toInt() >= 1;
}

bool IsDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral("^([0-9]{4})/([0-9]{2})/([0-9]{2})$"));
    const QRegularExpressionMatch match = date.match(text);
    // The pattern alone would let 2005/02/30 through; QDate refuses it.
    return match.hasMatch() && match.captured(1).toInt() >= 1 &&
           QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).isValid();
}

} // namespace ViewWords

ViewChoice ViewChoice::Parse(const QStringList& words) {
    if (words.isEmpty())
        return Refused(QStringLiteral("売上表の種類を指定してください。"));
    const ReportView* view = ReportViewTable::Named(words.first());
    if (!view)
        return Refused(QStringLiteral("その種類の売上表はありません: %1").arg(words.first()));
    ViewChoice choice;
    choice.View = view;
    qsizetype next = 1;
    for (const ReportView::Argument argument : view->Arguments) {
        // A word starting with -- is not taken as an argument, so a flag typed in place of a month
        // is answered with "month missing", not "month malformed".
        if (next >= words.size() || words.at(next).startsWith(QStringLiteral("--")))
            return Refused(
                QStringLiteral("%1 には%2を指定してください。").arg(view->CliName, ArgumentName(argument)));
        const QString& word = words.at(next++);
        const QString refusal = Refusal(argument, word);
        if (!refusal.isEmpty())
            return Refused(refusal);
        Store(choice.Arguments, argument, word);
    }
    // The flag counts only directly after the last argument; a word that is not the flag is left
    // for the check below.
    if (next < words.size() && !view->FlagName.isEmpty() && words.at(next) == view->FlagName) {
        choice.Arguments.Flag = true;
        ++next;
    }
    if (next < words.size())
        return Refused(QStringLiteral("%1 には余分な引数です: %2").arg(view->CliName, words.at(next)));
    return choice;
}

ViewChoice ViewChoice::Of(ReportView::Kind kind, ViewArguments arguments) {
    ViewChoice choice;
    choice.View = &ReportViewTable::Of(kind);
    choice.Arguments = std::move(arguments);
    return choice;
}

ReportGrid ViewChoice::Build(StoreDb& store, int gridWidth) {
    // A date decides the month when there is one: 2005/03/14 gives 2005 and 03, so 200503.
    const QString month =
        Arguments.Date.isEmpty() ? Arguments.Month : Arguments.Date.left(4) + Arguments.Date.mid(5, 2);
    // A name already given is kept, and the one found stays in Arguments, so a second Build does
    // not look it up again.
    if (!month.isEmpty() && Arguments.PeriodName.isEmpty())
        Arguments.PeriodName = PeriodList::PeriodName(store, month);
    return View->Build(store, Arguments, gridWidth);
}
