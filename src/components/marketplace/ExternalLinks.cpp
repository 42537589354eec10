/*
 * Builds tel: and mailto: links by percent-encoding the trimmed value, keeping only "+" or "@"
 * literal. Every open goes through one replaceable function, which falls back to the desktop URL
 * handler when none is set.
 */
#include "components/marketplace/ExternalLinks.h"

#include <QDesktopServices>

namespace kelvaro::marketplace::links {

namespace {

std::function<bool(const QUrl&)>& opener() {
    // A function-local static, empty until setOpener is called; while it is empty, open() uses
    // QDesktopServices.
    static std::function<bool(const QUrl&)> current;
    return current;
}

bool open(const QUrl& url) {
    // Empty or invalid URLs, such as those built from a blank number, never reach the opener.
    if (!url.isValid() || url.isEmpty()) {
        return false;
    }
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

QUrl encoded(const char* scheme, const QString& value, const QByteArray& keep) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // For "a@b?x" the "@" stays and the "?" becomes %3F, so the whole value remains one address.
    return QUrl::fromEncoded(QByteArray(scheme) + ':' + QUrl::toPercentEncoding(trimmed, keep),
                             QUrl::StrictMode);
}

} // namespace

QUrl phoneUrl(const QString& number) {
    return encoded("tel", number, "+");
}

QUrl mailUrl(const QString& address) {
    return encoded("mailto", address, "@");
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openPhone(const QString& number) {
    return open(phoneUrl(number));
}

bool openMail(const QString& address) {
    return open(mailUrl(address));
}

bool openWeb(const QUrl& url) {
    return isWebAddress(url) && open(url);
}

void setOpener(std::function<bool(const QUrl&)> replacement) {
    opener() = std::move(replacement);
}

} // namespace kelvaro::marketplace::links
