#include "platform/browser/PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace PageScripts {

namespace {

QString ArrayLiteral(const QStringList& texts) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

} // namespace

QString Literal(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."] without its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString CountByName(const QString& name) {
    return QStringLiteral("document.getElementsByName(%1).length").arg(Literal(name));
}

QString ValueByName(const QString& name) {
    return QStringLiteral(
               "(() => {"
               " const field = document.getElementsByName(%1)[0];"
               " if (field === undefined) return null;"
               " return field.value === undefined || field.value === null ? '' : String(field.value);"
               " })()")
        .arg(Literal(name));
}

QString SetValueByName(const QString& name, const QString& value, const QString& origin) {
    // The origin is checked before the value is so much as named. The setter of the element's own
    // kind, so pages that track their fields' values through the property see the change; then
    // the events a typing user would cause.
    return QStringLiteral(
               "(() => {"
               " if (location.origin !== %3) return 'other-site';"
               " const field = document.getElementsByName(%1)[0];"
               " if (field === undefined) return 'none';"
               " const value = %2;"
               " const property = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value');"
               " if (property && property.set) property.set.call(field, value);"
               " else field.value = value;"
               " field.dispatchEvent(new Event('input', {bubbles: true}));"
               " field.dispatchEvent(new Event('change', {bubbles: true}));"
               " return 'done';"
               " })()")
        .arg(Literal(name), Literal(value), Literal(origin));
}

QString SubmitLoginForm(const QStringList& names, const QString& origin) {
    // Through the prototype, since a field named "submit" or "requestSubmit" hides the form's
    // own methods. requestSubmit runs the page's submit handlers as a click would, but sends
    // nothing while a field is invalid; plain submit sends the form as it is, where
    // requestSubmit is missing, refuses or would not send.
    return QStringLiteral(
               "(() => {"
               " if (location.origin !== %2) return 'other-site';"
               " let form = null;"
               " for (const name of %1) {"
               "  const field = document.getElementsByName(name)[0];"
               "  if (field !== undefined) { form = field.form || null; break; }"
               " }"
               " if (form === null) return 'none';"
               " const methods = HTMLFormElement.prototype;"
               " if (typeof methods.requestSubmit === 'function' && methods.checkValidity.call(form)) {"
               "  try { methods.requestSubmit.call(form); return 'sent'; } catch (error) {}"
               " }"
               " methods.submit.call(form);"
               " return 'sent';"
               " })()")
        .arg(ArrayLiteral(names), Literal(origin));
}

QString PageText() {
    return QStringLiteral("document.documentElement ? document.documentElement.innerText : null");
}

QString WatchForMarks(const QStringList& names, const QString& text, int timeoutMs) {
    // Looked at again after every change of the document; the text content is checked first,
    // since the shown text costs a layout. The watch ends itself at the time limit, so a page
    // left open keeps no observer.
    return QStringLiteral(
               "new Promise(resolve => {"
               " const names = %1, text = %2;"
               " let observer = null, timer = null;"
               " const end = result => {"
               "  if (observer) observer.disconnect();"
               "  clearTimeout(timer);"
               "  resolve(result);"
               "  return true;"
               " };"
               " const look = () => {"
               "  if (document.readyState === 'loading') return false;"
               "  const found = names.filter(name => document.getElementsByName(name).length > 0);"
               "  const root = document.documentElement;"
               "  const hasText = text !== '' && root !== null && root.textContent.includes(text) &&"
               "   root.innerText.includes(text);"
               "  if (found.length === 0 && !hasText && (names.length > 0 || text !== '')) return false;"
               "  return end({names: found, text: hasText});"
               " };"
               " const watch = () => {"
               "  if (look()) return;"
               "  observer = new MutationObserver(look);"
               "  observer.observe(document, {childList: true, subtree: true, characterData: true,"
               "   attributes: true, attributeFilter: ['name', 'style', 'class', 'hidden']});"
               " };"
               " timer = setTimeout(() => end(null), %3);"
               " if (document.readyState === 'loading')"
               "  document.addEventListener('DOMContentLoaded', watch, {once: true});"
               " else watch();"
               "})")
        .arg(ArrayLiteral(names), Literal(text), QString::number(timeoutMs));
}

QString ClickLinkByText(const QString& text) {
    return QStringLiteral("(() => {"
                          " const wanted = %1;"
                          " for (const link of document.querySelectorAll('a[href]')) {"
                          "  if (!/^https?:$/.test(link.protocol)) continue;"
                          "  if ((link.textContent || '').replace(/\\s+/g, ' ').trim() !== wanted) continue;"
                          "  link.click();"
                          "  return true;"
                          " }"
                          " return false;"
                          " })()")
        .arg(Literal(text.simplified()));
}

} // namespace PageScripts
