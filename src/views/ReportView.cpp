/*
 * Spells a view's command line from its name, its arguments in order and its optional flag in
 * brackets, such as "service-month SERVICE YYYYMM".
 */
#include "views/ReportView.h"

QString ReportView::Syntax() const {
    QStringList words{CliName};
    for (const Argument argument : Arguments) {
        switch (argument) {
        case Argument::Month:
            words << QStringLiteral("YYYYMM");
            break;
        case Argument::Date:
            words << QStringLiteral("YYYY/MM/DD");
            break;
        case Argument::Service:
            words << QStringLiteral("SERVICE");
            break;
        }
    }
    if (!FlagName.isEmpty())
        words << u'[' + FlagName + u']';
    return words.join(u' ');
}
