#pragma once

#include <QString>
#include <QStringList>

// The scripts a session runs in the page. Names, values and origins enter them only as JSON
// literals, so no quote, backslash or "</script>" in a value can change what runs. The scripts
// that write or send check the page's origin first (location cannot be replaced by the page).
namespace PageScripts {

// The text as a JSON string literal, which is also a JavaScript one.
QString Literal(const QString& text);
// Each gives a number, a string or null, or one of the words its comment names.
QString CountByName(const QString& name); // number of elements of the name
QString ValueByName(const QString& name); // the first one's value; null when none
// "done", "none" (no element of the name) or "other-site" (the page is not on the origin).
QString SetValueByName(const QString& name, const QString& value, const QString& origin);
// Sends the form of the first element of the first name that has one: "sent", "none" (no such
// element in a form) or "other-site".
QString SubmitLoginForm(const QStringList& names, const QString& origin);
QString PageText(); // null when there is no document
// A promise that waits for the DOM content loaded, then for an element of one of the names or
// the text in the page's text (with neither, for the DOM content alone), and gives
// {names: [the names present], text: true or false}; null once the time has run out.
QString WatchForMarks(const QStringList& names, const QString& text, int timeoutMs);
// Clicks the first web link (http or https) whose text, spaces joined, is the text; false when none.
QString ClickLinkByText(const QString& text);

} // namespace PageScripts
