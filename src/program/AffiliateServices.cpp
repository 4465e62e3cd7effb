#include "program/AffiliateServices.h"

namespace AffiliateServices {

const std::vector<AffiliateService>& All() {
    static const std::vector<AffiliateService> services{
        {QStringLiteral("a8net"), QStringLiteral("A8ネット"), 10, QStringLiteral("https://www.a8.net/"),
         QStringLiteral("login"), QStringLiteral("passwd")},
        {QStringLiteral("janet"), QStringLiteral("JAネット"), 20, QStringLiteral("https://www.j-a-net.jp/"),
         QStringLiteral("id"), QStringLiteral("pass")},
        {QStringLiteral("valuecom"), QStringLiteral("バリューコマース"), 30,
         QStringLiteral("https://aff.valuecommerce.ne.jp/"), QStringLiteral("email"),
         QStringLiteral("password")},
        {QStringLiteral("acctrade"), QStringLiteral("アクセストレード"), 40,
         QStringLiteral("https://member.accesstrade.net/atv3/login.html"), QStringLiteral("login_name"),
         QStringLiteral("login_password")},
        {QStringLiteral("googlead"), QStringLiteral("Googleアドセンス"), 50,
         QStringLiteral("https://www.google.com/adsense/"), QStringLiteral("username"),
         QStringLiteral("password")},
        {QStringLiteral("amazonecom"), QStringLiteral("Amazon.com"), 60,
         QStringLiteral("https://affiliate-program.amazon.com/"), QStringLiteral("login_id"),
         QStringLiteral("login_password")},
    };
    return services;
}

QString A8() {
    return All().front().AFID;
}

} // namespace AffiliateServices
