#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class BrowserSession;

// The windows that the site launcher filled, held with their network guard on while the user
// logs in: until the filled page's next document has loaded (the login was sent and answered) or
// the limit has passed. When a guard stops a request, a notice says which site, once per window;
// the guard stays on, so that the page's next try fails as well. Every window is let go when this
// object ends (the program closes).
class GuardedLogins {
public:
    using Notice = std::function<void(const QString& text)>;

    explicit GuardedLogins(std::chrono::milliseconds limit = std::chrono::minutes(10));
    ~GuardedLogins();
    GuardedLogins(const GuardedLogins&) = delete;
    GuardedLogins& operator=(const GuardedLogins&) = delete;

    void SetNotice(Notice notice) { Tell = std::move(notice); }
    void Keep(std::unique_ptr<BrowserSession> session);
    int Count() const { return static_cast<int>(Windows.size()); }

private:
    struct Kept {
        std::unique_ptr<BrowserSession> Session;
        int LoadedWhenFilled = 0;
        bool Told = false;
        std::chrono::steady_clock::time_point Until;
    };

    void Check();

    std::chrono::milliseconds Limit;
    std::vector<Kept> Windows;
    QTimer Watch;
    Notice Tell;
};
