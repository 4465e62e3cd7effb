#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The functions a Firefox session calls in the page with script.callFunction. Names, values and
// origins are the calls' arguments, never part of the function's text, so nothing in a value can
// change what runs. Each function gives its answer as a JSON text (one shape for every kind of
// answer); the ones that write or send check the page's origin first (location cannot be
// replaced by the page).
namespace FirefoxScripts {

// Arguments as WebDriver BiDi local values.
QJsonObject Argument(const QString& text);
QJsonObject Argument(const QStringList& texts);
QJsonObject Argument(int number);

// (name) -> number of elements of the name.
QString CountByName();
// (name) -> the first one's value; null when none.
QString ValueByName();
// (name, value, origin) -> "done", "none" or "other-site".
QString SetValueByName();
// (names, origin) -> "sent", "none" (no such element in a form) or "other-site".
QString SubmitLoginForm();
// () -> the page's innerText; null when there is no document.
QString PageText();
// (names, text, timeoutMs) -> a promise of {names: [present], text: bool}, or null at the limit.
// Waits for the DOM content loaded first; with no names and no text that alone is enough.
QString WatchForMarks();
// (text) -> true after clicking the first web link (http or https) whose text, spaces joined, is
// the text; false when there is none.
QString ClickLinkByText();

} // namespace FirefoxScripts
