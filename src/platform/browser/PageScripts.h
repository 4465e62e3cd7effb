#pragma once

#include <QString>

// The scripts a session runs in the page. Names and values enter them only as JSON string
// literals, so no quote, backslash or "</script>" in a value can change what runs.
namespace PageScripts {

// The text as a JSON string literal, which is also a JavaScript one.
QString Literal(const QString& text);
// Each gives a number, a string or null, or a Boolean, as its comment says.
QString CountByName(const QString& name);                          // number of elements of the name
QString ValueByName(const QString& name);                          // the first one's value; null when none
QString SetValueByName(const QString& name, const QString& value); // false when none
QString SubmitFirstForm();                                         // false when the page has no form
QString PageText();                                                // null when there is no document
// Clicks the first web link (http or https) whose text, spaces joined, is the text; false when none.
QString ClickLinkByText(const QString& text);

} // namespace PageScripts
