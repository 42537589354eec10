#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Telling a customer about a repair through the desktop's own handlers: a phone number brought
// to international form, the message filled from a template, and the wa.me, sms: or mailto:
// link that carries it. Every text goes into the link percent-encoded, so nothing a customer,
// a user or a template holds can change where the link leads.
namespace kelvaro::notices {

enum class Channel { WhatsApp, Sms, Email };

// "whatsapp", "sms", "email": the names stored with a sent notice.
QString channelId(Channel channel);
std::optional<Channel> channelFromId(const QString& id);

// Why a contact could not make a link.
enum class ContactProblem {
    None,
    Empty,        // nothing typed
    InvalidPhone, // letters or other signs left after spaces, dots and dashes are dropped
    TooShort,     // fewer than 8 digits with the country code
    TooLong,      // more than 15 digits (the international limit)
    InvalidEmail,
};

struct PhoneNumber {
    QString international; // "+21620123456"; empty when refused
    ContactProblem problem = ContactProblem::None;
    bool isValid() const { return problem == ContactProblem::None; }
};

// A country code as "+216": "216", "+216" and "00216" are accepted; anything else gives "".
QString normaliseCountryCode(const QString& text);

// `typed` in international form: spaces, dots, dashes and brackets dropped, Arabic-Indic digits
// read as digits, a leading 00 read as +. A number without a country code takes
// `defaultCountryCode` (its one leading trunk 0 dropped, as "06 12 34 56 78" in France).
PhoneNumber normalisePhone(const QString& typed, const QString& defaultCountryCode);

// Every byte but the unreserved letters, digits and -._~ as %XX of its UTF-8 form.
QByteArray encodeComponent(const QString& text);

// https://wa.me/<digits>?text=<message>; `number` must be international ("+216...").
QUrl whatsAppUrl(const QString& number, const QString& message);
// sms:<number>?body=<message>
QUrl smsUrl(const QString& number, const QString& message);
// mailto:<address>?subject=...&body=... with the body's lines ended by CR LF.
QUrl mailUrl(const QString& address, const QString& subject, const QString& body);

struct NoticeLink {
    QUrl url; // empty when refused
    ContactProblem problem = ContactProblem::None;
    bool isValid() const { return problem == ContactProblem::None; }
};

// The link of one channel to `contact` (a phone number, or an e-mail address for Email).
NoticeLink noticeLink(Channel channel, const QString& contact, const QString& subject,
                      const QString& message, const QString& defaultCountryCode);

// The statuses after which the customer is offered a notice, and the template each one uses.
enum class NoticeKind { ReadyForPickup, Completed, WaitingForParts };
inline constexpr NoticeKind AllNoticeKinds[] = {NoticeKind::ReadyForPickup, NoticeKind::Completed,
                                                NoticeKind::WaitingForParts};

std::optional<NoticeKind> noticeKindForStatus(const QString& status);
QString noticeStatus(NoticeKind kind); // "Ready for Pickup"
QString kindId(NoticeKind kind);       // "readyForPickup": the template's key

// The values a template's placeholders take.
struct NoticeValues {
    QString customerName;
    QString trackingId;
    QString device;
    QString balanceDue;
    QString shopName;
    QString shopPhone;
};

// The placeholders a template may hold, as typed: "{{customerName}}", ...
QStringList placeholders();

// `text` with each known "{{name}}" replaced by its value in one pass: values are never read
// again as placeholders, and an unknown placeholder stays as typed.
QString fillTemplate(const QString& text, const NoticeValues& values);

// The shop's template, or `builtIn` when it holds nothing but blanks.
QString effectiveTemplate(const QString& stored, const QString& builtIn);

} // namespace kelvaro::notices
