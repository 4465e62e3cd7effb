#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One browser window that a flow drives: the site launcher and the A8 login.
// Every call reports failure as a value; every wait has a time limit and keeps the
// caller's event loop running, so windows repaint while a page loads.
class BrowserSession {
public:
    virtual ~BrowserSession() = default;

    // Opens a new visible window at the address.
    virtual bool OpenWindow(const QString& url) = 0;
    // Waits until the page shown has finished loading.
    virtual bool WaitForLoad(int timeoutMs) = 0;
    virtual std::optional<int> CountByName(const QString& name) = 0;
    // The value of the first element of that name.
    virtual std::optional<QString> ValueByName(const QString& name) = 0;
    // Sets the first element's value and fires input and change on it.
    virtual bool SetValueByName(const QString& name, const QString& value) = 0;
    virtual bool SubmitFirstForm() = 0;
    // The whole text of the page, as the page's innerText.
    virtual std::optional<QString> PageText() = 0;
    // Ends any wait at once (the window that waits is closing); later calls fail.
    virtual void Cancel() = 0;
    virtual QString LastError() const = 0;
};

// A download that the browser finished, in the folder the watch gave it.
struct FinishedDownload {
    QString FilePath;
    QString SuggestedName; // the name the site gave the file
};

// While it lives, the browser's downloads go to a folder of the program's and each finished one
// is reported; destroying it gives the browser its own way of downloading back.
class DownloadWatch {
public:
    virtual ~DownloadWatch() = default;
};

class BrowserFactory {
public:
    using DownloadHandler = std::function<void(const FinishedDownload& download)>;

    virtual ~BrowserFactory() = default;
    // Null when no browser can be started; Error() then says why.
    virtual std::unique_ptr<BrowserSession> Create() = 0;
    virtual QString Error() const = 0;
    // Whether the browsers of this factory can tell the program about their downloads.
    virtual bool CanWatchDownloads() const { return false; }
    // Watches the downloads of the browser that this factory's sessions drive, when one runs;
    // never starts one. Null, with the reason in Error(), when there is none or it cannot tell.
    virtual std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) {
        Q_UNUSED(folder);
        Q_UNUSED(onFinished);
        return nullptr;
    }
};
