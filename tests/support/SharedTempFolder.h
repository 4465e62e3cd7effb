#pragma once

#include <QString>
#include <sys/types.h>
#include <utility>
#include <vector>

// For what another account must reach whatever TMPDIR is (a private one keeps them out of
// everything made in it).
namespace SharedTempFolder {

// The system's shared temporary folder: /tmp, else /var/tmp or /dev/shm, whichever every account
// may pass and none may clear of another's files (sticky).
QString Path();

} // namespace SharedTempFolder

// Lets other accounts pass through every folder above the path (the execute bit alone), for its
// span; the path itself is left as it is.
class PassageAbove {
public:
    explicit PassageAbove(const QString& path);
    ~PassageAbove();
    PassageAbove(const PassageAbove&) = delete;
    PassageAbove& operator=(const PassageAbove&) = delete;

private:
    std::vector<std::pair<QString, mode_t>> Saved;
};
