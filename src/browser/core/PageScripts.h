#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// A function that a session calls in the page's main document, with its arguments: names, values
// and origins are plain JSON values (strings, numbers, arrays of strings) given apart from the
// function's text, so no quote, backslash or "</script>" in a value can change what runs. Each
// driver hands the arguments over in its own protocol's way.
struct PageCall {
    QString Function;
    QJsonArray Arguments;
    // The function gives a promise, whose value is the answer.
    bool AwaitPromise = false;
};

// The calls the sessions make in the page. The ones that write or send check the page's origin
// first (location cannot be replaced by the page). Each answers with a JSON value: a number, a
// string, null or one of the words its comment names.
namespace PageScripts {

// The text as a JSON string literal, which is also a JavaScript one.
QString Literal(const QString& text);
PageCall CountByName(const QString& name); // number of elements of the name
PageCall ValueByName(const QString& name); // the first one's value; null when none
// "done", "none" (no element of the name) or "other-site" (the page is not on the origin).
PageCall SetValueByName(const QString& name, const QString& value, const QString& origin);
// Sends the form of the first element of the first name that has one: "sent", "none" (no such
// element in a form), "other-site", or "foreign <origin>" when the form or its button would send
// to an origin outside allowed (then nothing is sent).
PageCall SubmitLoginForm(const QStringList& names, const QString& origin, const QStringList& allowed);
// The origins of the form of the first element of the first name that has one: its action's and
// each submit button's formaction's; an empty list when no form holds them.
PageCall FormTargets(const QStringList& names);
PageCall PageText(); // null when there is no document
// A promise that waits for the DOM content loaded, then for an element of one of the names or
// the text in the page's text (with neither, for the DOM content alone), and gives
// {names: [the names present], text: true or false}; null once the time has run out.
PageCall WatchForMarks(const QStringList& names, const QString& text, int timeoutMs);
// Clicks the first web link (http or https) whose text, spaces joined, is the text; false when none.
PageCall ClickLinkByText(const QString& text);

} // namespace PageScripts
