#pragma once

#include <QFont>
#include <QString>

// The window designs name Windows fonts; they are mapped to the IPA fonts.
namespace FontSubstitutions {

// Maps the names and makes the design's face the default; needs the application object.
void Install();
QFont DesignFont(const QString& name, double points);

} // namespace FontSubstitutions
