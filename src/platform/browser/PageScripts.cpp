#include "platform/browser/PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace PageScripts {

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

QString SetValueByName(const QString& name, const QString& value) {
    // The setter of the element's own kind, so pages that track their fields' values through
    // the property see the change; then the events a typing user would cause.
    return QStringLiteral(
               "(() => {"
               " const field = document.getElementsByName(%1)[0];"
               " if (field === undefined) return false;"
               " const value = %2;"
               " const property = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value');"
               " if (property && property.set) property.set.call(field, value);"
               " else field.value = value;"
               " field.dispatchEvent(new Event('input', {bubbles: true}));"
               " field.dispatchEvent(new Event('change', {bubbles: true}));"
               " return true;"
               " })()")
        .arg(Literal(name), Literal(value));
}

QString SubmitFirstForm() {
    // Through the prototype, since a field named "submit" or "requestSubmit" hides the form's
    // own methods. requestSubmit runs the page's submit handlers as a click would, but sends
    // nothing while a field is invalid; plain submit sends the form as it is, where
    // requestSubmit is missing, refuses or would not send.
    return QStringLiteral(
        "(() => {"
        " const form = document.forms[0];"
        " if (form === undefined) return false;"
        " const methods = HTMLFormElement.prototype;"
        " if (typeof methods.requestSubmit === 'function' && methods.checkValidity.call(form)) {"
        "  try { methods.requestSubmit.call(form); return true; } catch (error) {}"
        " }"
        " methods.submit.call(form);"
        " return true;"
        " })()");
}

QString PageText() {
    return QStringLiteral("document.documentElement ? document.documentElement.innerText : null");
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
