#pragma once

#include "platform/Failure.h"

#include <QString>
#include <QStringList>

// Finds the Chromium-family browser to drive.
namespace BrowserLocator {

// The names looked for on PATH, in order of preference.
QStringList KnownBrowserNames();
// The configured browser when it names an executable (a path, or a name found on PATH), else
// the first known browser on PATH; empty when there is none.
QString Find(const QString& configuredBrowser);
// Find's browser, or a failure that says where it looked.
Expected<QString> Locate(const QString& configuredBrowser);

} // namespace BrowserLocator
