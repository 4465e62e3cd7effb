#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The file a Chromium-family browser writes into its profile folder when it listens for
// DevTools: the port on the first line, the browser endpoint's path on the second. The file
// stays behind when the browser ends, so an address read from it proves nothing until a
// connection to it answers.
namespace DevToolsActivePort {

QString FilePath(const QString& profileFolder);
// The browser endpoint, or nullopt while the file is missing or not completely written.
std::optional<QUrl> Read(const QString& profileFolder);
bool Remove(const QString& profileFolder);

} // namespace DevToolsActivePort
