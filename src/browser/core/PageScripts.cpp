#include "browser/core/PageScripts.h"

#include <QJsonDocument>

namespace PageScripts {

QString Literal(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."] without its brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

PageCall CountByName(const QString& name) {
    return {QStringLiteral("function (name) { return document.getElementsByName(name).length; }"), {name}};
}

PageCall ValueByName(const QString& name) {
    return {
        QStringLiteral("function (name) {"
                       " const field = document.getElementsByName(name)[0];"
                       " if (field === undefined) return null;"
                       " return field.value === undefined || field.value === null ? '' : String(field.value);"
                       "}"),
        {name}};
}

PageCall SetValueByName(const QString& name, const QString& value, const QString& origin) {
    // The origin is checked before the value is so much as touched. The setter of the element's
    // own kind, so pages that track their fields' values through the property see the change; then
    // the events a typing user would cause.
    return {QStringLiteral(
                "function (name, value, origin) {"
                " if (location.origin !== origin) return 'other-site';"
                " const field = document.getElementsByName(name)[0];"
                " if (field === undefined) return 'none';"
                " const property = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value');"
                " if (property && property.set) property.set.call(field, value);"
                " else field.value = value;"
                " field.dispatchEvent(new Event('input', {bubbles: true}));"
                " field.dispatchEvent(new Event('change', {bubbles: true}));"
                " return 'done';"
                "}"),
            {name, value, origin}};
}

PageCall FormTargets(const QStringList& names) {
    // Read through the prototypes: a field named "action" or "formAction" hides the property.
    return {
        QStringLiteral(
            "function (names) {"
            " let form = null;"
            " for (const name of names) {"
            "  const field = document.getElementsByName(name)[0];"
            "  if (field !== undefined) { form = field.form || null; break; }"
            " }"
            " if (form === null) return [];"
            " const methods = HTMLFormElement.prototype;"
            " const origin = url => { try { return new URL(url).origin; } catch (error) { return 'null'; } };"
            " const targets = [origin(Object.getOwnPropertyDescriptor(methods, 'action').get.call(form))];"
            " const elements = Object.getOwnPropertyDescriptor(methods, 'elements').get.call(form);"
            " for (const element of Array.prototype.slice.call(elements)) {"
            "  for (const kind of [HTMLButtonElement, HTMLInputElement]) {"
            "   if (!(element instanceof kind) || element.type !== 'submit') continue;"
            "   targets.push(origin(Object.getOwnPropertyDescriptor(kind.prototype, "
            "'formAction').get.call(element)));"
            "  }"
            " }"
            " return targets;"
            "}"),
        // One argument, the array of names: a brace list of one array alone would copy the array, with
        // clang, and pass each name as an argument of its own.
        {QJsonValue(QJsonArray::fromStringList(names))}};
}

PageCall SubmitLoginForm(const QStringList& names, const QString& origin, const QStringList& allowed) {
    // Through the prototype, since a field named "submit" or "requestSubmit" hides the form's
    // own methods. The form's first submit button goes along as a click on it would send its
    // name and value, which a site may check. requestSubmit runs the page's submit handlers as a click would,
    // but sends nothing while a field is invalid; plain submit sends the form as it is, where requestSubmit
    // is missing, refuses or would not send.
    return {
        QStringLiteral(
            "function (names, origin, allowed) {"
            " if (location.origin !== origin) return 'other-site';"
            " let form = null;"
            " for (const name of names) {"
            "  const field = document.getElementsByName(name)[0];"
            "  if (field !== undefined) { form = field.form || null; break; }"
            " }"
            " if (form === null) return 'none';"
            " const methods = HTMLFormElement.prototype;"
            " const elements = Object.getOwnPropertyDescriptor(methods, 'elements').get.call(form);"
            " const submitter = Array.prototype.find.call(elements, element =>"
            "  (element instanceof HTMLButtonElement || element instanceof HTMLInputElement) &&"
            "  element.type === 'submit' && !element.disabled) || null;"
            " const originOf = url => { try { return new URL(url).origin; } catch (error) { return 'null'; } "
            "};"
            // Both where the button sends and where a plain submit of the form would.
            " const actions = [Object.getOwnPropertyDescriptor(methods, 'action').get.call(form)];"
            " if (submitter !== null) {"
            "  const kind = submitter instanceof HTMLButtonElement ? HTMLButtonElement : HTMLInputElement;"
            "  actions.push(Object.getOwnPropertyDescriptor(kind.prototype, "
            "'formAction').get.call(submitter));"
            " }"
            " const foreign = actions.map(originOf).find(target => !allowed.includes(target));"
            " if (foreign !== undefined) return 'foreign ' + foreign;"
            " if (typeof methods.requestSubmit === 'function' && methods.checkValidity.call(form)) {"
            "  try { methods.requestSubmit.call(form, submitter); return 'sent'; } catch (error) {}"
            " }"
            " methods.submit.call(form);"
            " return 'sent';"
            "}"),
        {QJsonArray::fromStringList(names), origin, QJsonArray::fromStringList(allowed)}};
}

PageCall PageText() {
    return {
        QStringLiteral(
            "function () { return document.documentElement ? document.documentElement.innerText : null; }"),
        {}};
}

PageCall WatchForMarks(const QStringList& names, const QString& text, int timeoutMs) {
    // Looked at again after every change of the document; the text content is checked first,
    // since the shown text costs a layout. The watch ends itself at the time limit, so a page
    // left open keeps no observer.
    return {QStringLiteral(
                "function (names, text, timeoutMs) {"
                " return new Promise(resolve => {"
                "  let observer = null, timer = null;"
                "  const end = result => {"
                "   if (observer) observer.disconnect();"
                "   clearTimeout(timer);"
                "   resolve(result);"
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
                "}"),
            {QJsonArray::fromStringList(names), text, timeoutMs},
            true};
}

PageCall ClickLinkByText(const QString& text) {
    return {QStringLiteral("function (wanted) {"
                           " for (const link of document.querySelectorAll('a[href]')) {"
                           "  if (!/^https?:$/.test(link.protocol)) continue;"
                           "  if ((link.textContent || '').replace(/\\s+/g, ' ').trim() !== wanted) continue;"
                           "  link.click();"
                           "  return true;"
                           " }"
                           " return false;"
                           "}"),
            {text.simplified()}};
}

} // namespace PageScripts
