/*
 * Supplies the JavaScript texts that run in a page and wraps their arguments as BiDi values. The
 * functions keep no state: the texts are fixed, and what varies travels as arguments, which a
 * caller must give in the order of the script's parameters. Scripts that work on a named field
 * take the first element of that name in document order, so reading, filling and submitting agree
 * on which one is meant. Missing elements are answered with a value, not with an exception.
 */
#include "platform/browser/FirefoxScripts.h"

namespace FirefoxScripts {

QJsonObject Argument(const QString& text) {
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), text}};
}

// BiDi wants each item of an array wrapped as well, so the list a, b becomes an array of two
// string values, not of two plain texts. An empty list gives an empty array, which WatchForMarks
// reads as no names to look for.
QJsonObject Argument(const QStringList& texts) {
    QJsonArray values;
    for (const QString& text : texts)
        values.append(Argument(text));
    return {{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("value"), values}};
}

QJsonObject Argument(int number) {
    return {{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("value"), number}};
}

// Looks in the one document it runs in, so elements inside frames are not counted.
QString CountByName() {
    return QStringLiteral(
        "function (name) { return JSON.stringify(document.getElementsByName(name).length); }");
}

// Keeps a missing element apart from an empty one: no element gives null, while an element without
// a value, such as a div, gives an empty text. Numeric values become text, so a list item with
// value 3 gives "3".
QString ValueByName() {
    return QStringLiteral("function (name) {"
                          " const field = document.getElementsByName(name)[0];"
                          " if (field === undefined) return JSON.stringify(null);"
                          " return JSON.stringify(field.value === undefined || field.value === null ? '' : "
                          "String(field.value));"
                          "}");
}

// The origin is compared before the page is touched. The setter is looked up on the element's
// direct prototype: an input has one there, while a div has none and gets a plain assignment. Both
// events bubble, so handlers on the form or the document hear them too.
QString SetValueByName() {
    // The setter of the element's own kind, so pages that track their fields' values through the
    // property see the change; then the events a typing user would cause.
    return QStringLiteral(
        "function (name, value, origin) {"
        " if (location.origin !== origin) return JSON.stringify('other-site');"
        " const field = document.getElementsByName(name)[0];"
        " if (field === undefined) return JSON.stringify('none');"
        " const property = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value');"
        " if (property && property.set) property.set.call(field, value);"
        " else field.value = value;"
        " field.dispatchEvent(new Event('input', {bubbles: true}));"
        " field.dispatchEvent(new Event('change', {bubbles: true}));"
        " return JSON.stringify('done');"
        "}");
}

// The first name that exists decides the form. With the names user and pass, a user field outside
// a form gives "none" even if pass is in one. "sent" means that submitting was set off, not that
// the page let it through: a handler can still cancel requestSubmit. If requestSubmit throws, the
// plain submit takes over, which runs neither validation nor submit handlers.
QString SubmitLoginForm() {
    // Through the prototype, since a field named "submit" or "requestSubmit" hides the form's
    // own methods; requestSubmit runs the page's handlers but sends nothing while a field is
    // invalid, so plain submit sends the form as it is then.
    return QStringLiteral(
        "function (names, origin) {"
        " if (location.origin !== origin) return JSON.stringify('other-site');"
        " let form = null;"
        " for (const name of names) {"
        "  const field = document.getElementsByName(name)[0];"
        "  if (field !== undefined) { form = field.form || null; break; }"
        " }"
        " if (form === null) return JSON.stringify('none');"
        " const methods = HTMLFormElement.prototype;"
        " if (typeof methods.requestSubmit === 'function' && methods.checkValidity.call(form)) {"
        "  try { methods.requestSubmit.call(form); return JSON.stringify('sent'); } catch (error) {}"
        " }"
        " methods.submit.call(form);"
        " return JSON.stringify('sent');"
        "}");
}

// innerText follows the layout, so text the page hides is left out, unlike with textContent.
QString PageText() {
    return QStringLiteral(
        "function () {"
        " return JSON.stringify(document.documentElement ? document.documentElement.innerText : null);"
        "}");
}

// One present name or the text is enough. With the names user and pass and an empty text, a page
// that adds user later gives {names: ['user'], text: false}. The timer starts before the wait for
// the DOM, so the limit covers loading too. An observer is made only if the first look finds
// nothing; end returns true to tell watch so. The attributes observed are those that can name an
// element or show hidden text.
QString WatchForMarks() {
    // Looked at again after every change of the document; the text content is checked first,
    // since the shown text costs a layout. The watch ends itself at the time limit.
    return QStringLiteral(
        "function (names, text, timeoutMs) {"
        " return new Promise(resolve => {"
        "  let observer = null, timer = null;"
        "  const end = result => {"
        "   if (observer) observer.disconnect();"
        "   clearTimeout(timer);"
        "   resolve(JSON.stringify(result));"
        "   return true;"
        "  };"
        "  const look = () => {"
        "   if (document.readyState === 'loading') return false;"
        "   const found = names.filter(name => document.getElementsByName(name).length > 0);"
        "   const root = document.documentElement;"
        "   const hasText = text !== '' && root !== null && root.textContent.includes(text) &&"
        "    root.innerText.includes(text);"
        "   if (found.length === 0 && !hasText && (names.length > 0 || text !== '')) return false;"
        "   return end({names: found, text: hasText});"
        "  };"
        "  const watch = () => {"
        "   if (look()) return;"
        "   observer = new MutationObserver(look);"
        "   observer.observe(document, {childList: true, subtree: true, characterData: true,"
        "    attributes: true, attributeFilter: ['name', 'style', 'class', 'hidden']});"
        "  };"
        "  timer = setTimeout(() => end(null), timeoutMs);"
        "  if (document.readyState === 'loading')"
        "   document.addEventListener('DOMContentLoaded', watch, {once: true});"
        "  else watch();"
        " });"
        "}");
}

// Runs of white space become one space and the ends are trimmed, so a link written as "Log", a
// line break and "in" matches "Log in". The wanted text is compared as given, case included, and
// must already be in that form. link.protocol is that of the resolved address, so relative links
// on a web page count while mailto: and javascript: ones are passed over.
QString ClickLinkByText() {
    return QStringLiteral("function (wanted) {"
                          " for (const link of document.querySelectorAll('a[href]')) {"
                          "  if (!/^https?:$/.test(link.protocol)) continue;"
                          "  if ((link.textContent || '').replace(/\\s+/g, ' ').trim() !== wanted) continue;"
                          "  link.click();"
                          "  return JSON.stringify(true);"
                          " }"
                          " return JSON.stringify(false);"
                          "}");
}

} // namespace FirefoxScripts
