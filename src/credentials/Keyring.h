#pragma once

#include <QString>

// A desktop keyring that holds one secret text under each key. Every call waits at most its
// time limit; a call that runs out returns TimedOut and leaves the keyring's answer unused.
class Keyring {
public:
    enum class Outcome {
        Done,
        NotFound,    // the keyring answers but holds nothing under the key
        Unavailable, // no keyring service on the session bus, or no session bus at all
        Locked,      // the keyring holds the item but is locked and was not unlocked
        Denied,      // the user refused
        TimedOut,    // no answer in time, such as an unlock prompt the user leaves open
        Failed,
    };
    struct Reply {
        Outcome Kind = Outcome::Done;
        QString Secret; // the secret read; empty otherwise
        // The keyring's own words for a fault (often D-Bus's, in English); never holds a secret and
        // is for a log, not for the user's messages.
        QString Detail;
    };

    virtual ~Keyring() = default;

    // Whether a keyring service answers on the session bus now.
    virtual bool Reachable() = 0;
    // Why Reachable is false, in the keyring's own words; empty when nothing is known.
    virtual QString UnreachableReason() { return QString(); }
    virtual Reply Read(const QString& key, int timeoutMs) = 0;
    virtual Reply Write(const QString& key, const QString& secret, int timeoutMs) = 0;
    // A key that holds nothing is Done as well.
    virtual Reply Remove(const QString& key, int timeoutMs) = 0;
};
