#pragma once

#include "platform/browser/BrowserSession.h"

// Stands in while the program has no browser driver: every launch falls back to the
// default browser.
class UnavailableBrowserFactory : public BrowserFactory {
public:
    std::unique_ptr<BrowserSession> Create() override { return nullptr; }
    QString Error() const override {
        return QStringLiteral("このプログラムにはブラウザを操作する機能がありません。");
    }
};
