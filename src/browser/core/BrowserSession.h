#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// How a browser call failed.
enum class BrowserFailure {
    None,
    Cancelled,    // Cancel() was called
    WindowClosed, // the user closed the window
    BrowserEnded, // the browser, or the connection to it, ended
    PageFailed,   // the page could not be opened (network error, refused address)
    OtherSite,    // the window shows another site than the one it was opened at: nothing was touched
    NotFound,     // no element of that name, or no form holds the fields
    Blocked,      // the guard stopped a request to a site outside the allowed ones (LastError names it)
    ForeignForm,  // the login form sends to a site outside the allowed ones (LastError names it)
    Other,        // a command or a script of the page failed
};

// What a wait looks for in the main frame's document: an element of one of the names, or the text
// in the page's text. With neither, the document's DOM content loaded is enough.
struct PageMarks {
    QStringList Names;
    QString Text;
    // The names count only on a document that came after the last form sent: the page that sent
    // it still shows its fields until the next one replaces it. The text counts on any document.
    bool NamesAfterSubmit = false;
};

// What the main frame's document held when a wait ended.
struct PageSeen {
    bool Found = false;         // a mark was there (or, with none, the DOM content loaded) in time
    bool ContentLoaded = false; // the document had its DOM content loaded
    QStringList Names;          // the names of the marks that have an element
    bool HasText = false;
};

// One browser window that a flow drives: the site launcher and the A8 login.
// Every call reports failure as a value (LastFailure, and LastError for the detail); every wait
// has a time limit and keeps the caller's event loop running, so windows repaint while a page
// loads. Only the main frame's own document is read or written: fields in frames are never
// touched. Values are written and forms sent only while the main frame shows the origin of the
// address the window was opened at; on any other origin those calls fail with OtherSite and
// nothing reaches the page.
class BrowserSession {
public:
    virtual ~BrowserSession() = default;

    // Opens a new visible window at the address.
    virtual bool OpenWindow(const QString& url) = 0;
    // Waits from the document's DOM content loaded on until one of the marks is there, never for
    // the full load: images or scripts that hang keep nothing waiting. Follows the main frame to
    // each new document. At the limit the result says what was there, with Found false; nullopt
    // when the browser failed before.
    virtual std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) = 0;
    virtual std::optional<int> CountByName(const QString& name) = 0;
    // The value of the first element of that name.
    virtual std::optional<QString> ValueByName(const QString& name) = 0;
    // Sets the first element's value and fires input and change on it.
    virtual bool SetValueByName(const QString& name, const QString& value) = 0;
    // Sends the form that holds the first element of the first of the names that has one; never
    // simply the first form of the page.
    virtual bool SubmitLoginForm(const QStringList& fieldNames) = 0;
    // From now until EndGuard or the session's end, the browser itself fails every request of the
    // window and its frames and workers to an origin that is neither the window's own nor one of
    // origins, whatever the page does; the next wait or call then fails with Blocked. Sending a
    // form to such an origin is refused before anything is sent. False when it cannot be set up.
    virtual bool GuardRequests(const QStringList& origins) = 0;
    virtual void EndGuard() = 0;
    // The origins the form that holds the first of the fields would send to: its action and each
    // of its submit buttons' formaction. Empty when no form holds them.
    virtual std::optional<QStringList> FormTargets(const QStringList& fieldNames) = 0;
    // The site the guard stopped first, empty while it stopped none.
    virtual QString BlockedSite() const = 0;
    // How many documents the main frame has loaded (to their DOM content) since OpenWindow.
    virtual int DocumentsLoaded() const = 0;
    // The whole text of the page, as the page's innerText.
    virtual std::optional<QString> PageText() = 0;
    // The main frame's origin ("https://host:port", the port only when not the scheme's own),
    // "null" for an opaque one, empty before the first page has been reached.
    virtual QString Origin() const = 0;
    // Ends any wait at once (the window that waits is closing); later calls fail.
    virtual void Cancel() = 0;
    virtual BrowserFailure LastFailure() const = 0;
    // The detail of the last failure, for the user's eyes after a Japanese sentence (for
    // PageFailed, the sentence itself: the page did not open, and the browser's reason); it never
    // holds a value written into the page.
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
    // After a Create() that gave null: false only when no browser to start was found at all, as
    // against one that was found but could not be started or driven.
    virtual bool BrowserFound() const { return true; }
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
