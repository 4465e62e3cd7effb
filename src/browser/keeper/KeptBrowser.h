#pragma once

#include "browser/channel/MessageChannel.h"

#include <QObject>
#include <QString>
#include <memory>

// What a keeper keeps: a browser it starts itself, the one connection to it, and the relay that
// shares that connection among the keeper's clients. BrowserKeeper does the rest (its socket,
// the checks of each client, the hello) the same for every kind.
class KeptBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The browser ends with its keeper.
    ~KeptBrowser() override = default;

    // The hello's "protocol": what the relay speaks to clients.
    virtual QString Protocol() const = 0;
    // A browser that runs on the profile without a keeper, 0 when none does.
    virtual qint64 ProfileHolder() const = 0;
    // Starts the browser; Ready or Failed follows, once.
    virtual void Start() = 0;
    virtual qint64 ProcessId() const = 0;
    // After Ready: a checked client of the keeper, greeted already.
    virtual void AddClient(std::unique_ptr<MessageChannel> client) = 0;

signals:
    void Ready();
    void Failed(const QString& error);
    // The browser has gone.
    void Ended();
};
