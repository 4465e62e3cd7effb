#pragma once

#include <QString>
#include <vector>

// The six affiliate services the program knows, in one table: the key of each (its AFID in the
// login table), its name and place in the lists, and the built-in login form that the settings
// start from ("Login_<AFID>" in perukion.ini overrides the page and the field names).
struct AffiliateService {
    QString AFID;
    QString AFName;
    int Sort;
    QString PageUrl;
    QString IdField;
    QString PasswordField;
};

namespace AffiliateServices {

const std::vector<AffiliateService>& All();
// The service whose reports the import window reads.
QString A8();

} // namespace AffiliateServices
