/*
 * Turns an awaited failure into text for a settings screen and builds the plain-text labels its
 * forms use.
 */
#include "pages/settings/SettingsSupport.h"

#include "api/HttpError.h"

#include <QLabel>

namespace kelvaro::pages::settings {

// Rethrows the stored failure to sort it by type: only an HTTP error with a non-empty server
// message beats the fallback, and every other failure, including a standard exception, yields the
// fallback.
QString serverMessage(const std::exception_ptr& failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const api::HttpError& e) {
        return e.serverMessage().isEmpty() ? fallback : e.serverMessage();
    } catch (...) {
        return fallback;
    }
}

QString errorText(const std::exception_ptr& failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const api::HttpError& e) {
        return e.message().isEmpty() ? fallback : e.message();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? fallback : text;
    } catch (...) {
        return fallback;
    }
}

QLabel* label(const QString& text, QWidget* parent, const char* objectName) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (objectName != nullptr) {
        l->setObjectName(QLatin1String(objectName));
    }
    return l;
}

} // namespace kelvaro::pages::settings
