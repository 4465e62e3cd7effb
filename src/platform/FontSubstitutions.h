#pragma once

#include <QFont>
#include <QString>

// The window designs name Windows fonts; they are mapped to the IPA fonts.
namespace FontSubstitutions {

void Install();
QFont DesignFont(const QString& name, double points);

} // namespace FontSubstitutions
