#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Handing a phone number, an e-mail address or a web address to the system. Values from the
// server are percent-encoded into the link, so "?", "&" or a second address typed into a
// vendor's profile stay part of the one value; only http and https web addresses are opened.
namespace kelvaro::marketplace::links {

QUrl phoneUrl(const QString& number); // invalid for an empty number
QUrl mailUrl(const QString& address); // invalid for an empty address
bool isWebAddress(const QUrl& url);

bool openPhone(const QString& number);
bool openMail(const QString& address);
bool openWeb(const QUrl& url); // false, and nothing opened, for any other scheme

// Replaces the system's opener (tests); an empty function restores it.
void setOpener(std::function<bool(const QUrl&)> opener);

} // namespace kelvaro::marketplace::links
