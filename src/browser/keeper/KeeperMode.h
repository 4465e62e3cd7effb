#pragma once

#include <QString>
#include <QStringList>

struct BrowserKind;

// The hidden mode in which the program's own binary runs as a browser keeper. main() asks
// before anything else starts (no window, no single-copy lock, no store):
//
//   if (KeeperMode::Requested(argc, argv))
//       return KeeperMode::Run(argc, argv);
namespace KeeperMode {

constexpr const char* Flag = "--perukion-browser-keeper";

bool Requested(int argc, char** argv);
// Runs the keeper to the end of its browser; makes its own QCoreApplication.
int Run(int argc, char** argv);

// The keeper's command line after the program: the flag, the descriptor to report on, the kind's
// name (what the keeper starts and keeps), the browser, the profile, the time limit, then the
// browser's extra arguments.
QStringList Arguments(int readyFd, const BrowserKind& kind, const QString& browserProgram,
                      const QString& profileFolder, int launchTimeoutMs, const QStringList& extraArguments);

} // namespace KeeperMode
