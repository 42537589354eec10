/*
 * Builds customer notice links from typed contacts and templates. normalisePhone runs each typed
 * number through cleanNumber, adds the default country code when none is given and checks the
 * digit count. noticeLink picks the e-mail or phone path and hands the result to whatsAppUrl,
 * smsUrl or mailUrl, which percent-encode every part and parse the bytes strictly. The
 * Placeholders table ties each template name to a NoticeValues field, and both placeholders() and
 * fillTemplate read it, so the listed names and the replaced ones are the same.
 */
#include "notices/CustomerNotice.h"

#include "utils/EmailAddress.h"

#include <QRegularExpression>

namespace kelvaro::notices {

namespace {

// E.164: at most 15 digits with the country code. Below 8 no country has a reachable number.
constexpr int MinimumDigits = 8;
constexpr int MaximumDigits = 15;

struct Placeholder {
    const char* name;
    QString NoticeValues::*value;
};

// This is a pointer-to-member table: a row added here adds the name to placeholders() and makes
// fillTemplate replace it from that field.
const Placeholder Placeholders[] = {
    {"customerName", &NoticeValues::customerName},
    {"trackingId", &NoticeValues::trackingId},
    {"device", &NoticeValues::device},
    {"balanceDue", &NoticeValues::balanceDue},
    {"shopName", &NoticeValues::shopName},
    {"shopPhone", &NoticeValues::shopPhone},
};

// Digits of any script read as ASCII; separators and invisible direction marks (copied from
// Arabic text) dropped; anything else kept so that it refuses the number.
QString cleanNumber(const QString& typed) {
    QString clean;
    for (const QChar c : typed) {
        // The characters dropped are whitespace, dots, the ASCII dash, brackets, hyphen,
        // non-breaking hyphen, en dash and every format character, direction marks among them.
        // Trace "06 12-34.56 (78)" gives "0612345678".
        if (c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
            c == QLatin1Char('(') || c == QLatin1Char(')') || c == QChar(0x2010) ||
            c == QChar(0x2011) || c == QChar(0x2013) || c.category() == QChar::Other_Format) {
            continue;
        }
        // Any character with a decimal digit value becomes its ASCII digit. '+' and letters pass
        // through for the callers to test.
        if (c.isDigit() && c.digitValue() >= 0) {
            clean.append(QChar(QLatin1Char('0').unicode() + c.digitValue()));
        } else {
            clean.append(c);
        }
    }
    return clean;
}

// Only ASCII digits pass. An empty view passes too, so callers check length themselves.
bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

QUrl encodedUrl(const QByteArray& text) {
    // Every part was percent-encoded before, so strict parsing takes the bytes as they are.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

} // namespace

QString channelId(Channel channel) {
    switch (channel) {
    case Channel::WhatsApp:
        return QStringLiteral("whatsapp");
    case Channel::Sms:
        return QStringLiteral("sms");
    case Channel::Email:
        return QStringLiteral("email");
    }
    return {};
}

std::optional<Channel> channelFromId(const QString& id) {
    // Matching goes through channelId, so the stored names are written in one place. An unknown id
    // gives nullopt.
    for (const Channel channel : {Channel::WhatsApp, Channel::Sms, Channel::Email}) {
        if (channelId(channel) == id) {
            return channel;
        }
    }
    return std::nullopt;
}

QString normaliseCountryCode(const QString& text) {
    QString code = cleanNumber(text);
    // Trace "00216" → "216" → "+216". "0216" keeps its leading 0 and is refused, as is a code
    // longer than three digits or one holding a non-digit.
    if (code.startsWith(QLatin1String("00"))) {
        code = code.mid(2);
    } else if (code.startsWith(QLatin1Char('+'))) {
        code = code.mid(1);
    }
    if (code.isEmpty() || code.size() > 3 || !allDigits(code) ||
        code.startsWith(QLatin1Char('0'))) {
        return {};
    }
    return QLatin1Char('+') + code;
}

PhoneNumber normalisePhone(const QString& typed, const QString& defaultCountryCode) {
    QString number = cleanNumber(typed);
    if (number.isEmpty()) {
        return {{}, ContactProblem::Empty};
    }
    QString digits;
    // A leading + or 00 marks a number already in international form, and the default country code
    // is then not used.
    if (number.startsWith(QLatin1Char('+'))) {
        digits = number.mid(1);
    } else if (number.startsWith(QLatin1String("00"))) {
        digits = number.mid(2);
    } else {
        const QString country = normaliseCountryCode(defaultCountryCode);
        if (country.isEmpty()) {
            return {{}, ContactProblem::InvalidPhone};
        }
        // The national trunk prefix is not dialled from abroad.
        const QString national = number.startsWith(QLatin1Char('0')) ? number.mid(1) : number;
        digits = country.mid(1) + national;
    }
    // A country part starting with 0 ("+0...", "000...") or any non-digit left by cleanNumber
    // refuses the number. The digit counts below include the country code.
    if (!allDigits(digits) || digits.startsWith(QLatin1Char('0'))) {
        return {{}, digits.isEmpty() ? ContactProblem::Empty : ContactProblem::InvalidPhone};
    }
    if (digits.size() < MinimumDigits) {
        return {{}, ContactProblem::TooShort};
    }
    if (digits.size() > MaximumDigits) {
        return {{}, ContactProblem::TooLong};
    }
    return {QLatin1Char('+') + digits, ContactProblem::None};
}

QByteArray encodeComponent(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

QUrl whatsAppUrl(const QString& number, const QString& message) {
    // wa.me takes the number as digits without the plus.
    const QString digits = number.startsWith(QLatin1Char('+')) ? number.mid(1) : number;
    return encodedUrl("https://wa.me/" + encodeComponent(digits) +
                      "?text=" + encodeComponent(message));
}

QUrl smsUrl(const QString& number, const QString& message) {
    return encodedUrl("sms:" + encodeComponent(number) + "?body=" + encodeComponent(message));
}

QUrl mailUrl(const QString& address, const QString& subject, const QString& body) {
    QString lines = body;
    // Line ends are first brought to LF, so that an existing CR LF is not turned into CR CR LF;
    // then every LF becomes CR LF.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The address keeps its @ unencoded, while the subject and body are encoded whole.
    return encodedUrl("mailto:" + QUrl::toPercentEncoding(address, "@") +
                      "?subject=" + encodeComponent(subject) + "&body=" + encodeComponent(lines));
}

NoticeLink noticeLink(Channel channel, const QString& contact, const QString& subject,
                      const QString& message, const QString& defaultCountryCode) {
    // Email contacts are trimmed and checked as addresses. Every other channel first goes through
    // normalisePhone, and only its international form reaches the link. A refusal returns an empty
    // URL with the problem.
    if (channel == Channel::Email) {
        const QString address = contact.trimmed();
        if (address.isEmpty()) {
            return {{}, ContactProblem::Empty};
        }
        if (!isValidEmail(address)) {
            return {{}, ContactProblem::InvalidEmail};
        }
        return {mailUrl(address, subject, message), ContactProblem::None};
    }
    const PhoneNumber number = normalisePhone(contact, defaultCountryCode);
    if (!number.isValid()) {
        return {{}, number.problem};
    }
    return {channel == Channel::WhatsApp ? whatsAppUrl(number.international, message)
                                         : smsUrl(number.international, message),
            ContactProblem::None};
}

std::optional<NoticeKind> noticeKindForStatus(const QString& status) {
    // This is the reverse of noticeStatus: an exact, case-sensitive match against the three
    // statuses, and any other status gives nullopt.
    for (const NoticeKind kind : AllNoticeKinds) {
        if (noticeStatus(kind) == status) {
            return kind;
        }
    }
    return std::nullopt;
}

QString noticeStatus(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::ReadyForPickup:
        return QStringLiteral("Ready for Pickup");
    case NoticeKind::Completed:
        return QStringLiteral("Completed");
    case NoticeKind::WaitingForParts:
        return QStringLiteral("Waiting for Parts");
    }
    return {};
}

QString kindId(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::ReadyForPickup:
        return QStringLiteral("readyForPickup");
    case NoticeKind::Completed:
        return QStringLiteral("completed");
    case NoticeKind::WaitingForParts:
        return QStringLiteral("waitingForParts");
    }
    return {};
}

QStringList placeholders() {
    QStringList names;
    for (const Placeholder& placeholder : Placeholders) {
        names.append(QStringLiteral("{{%1}}").arg(QLatin1String(placeholder.name)));
    }
    return names;
}

QString fillTemplate(const QString& text, const NoticeValues& values) {
    // A name is one or more word characters between double braces, and the pattern is compiled
    // once.
    static const QRegularExpression pattern(QStringLiteral(R"(\{\{(\w+)\}\})"));
    QString result;
    qsizetype done = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        // An unknown name leaves `done` where it was, so its braces are copied later with the
        // surrounding text. Trace "Hi {{customerName}} {{x}}" with a name of "{{device}}": it
        // gives "Hi {{device}} {{x}}", because the value goes into the result and is never
        // scanned.
        for (const Placeholder& placeholder : Placeholders) {
            if (name == QLatin1String(placeholder.name)) {
                result += QStringView(text).mid(done, match.capturedStart() - done);
                result += values.*placeholder.value;
                done = match.capturedEnd();
                break;
            }
        }
    }
    result += QStringView(text).mid(done);
    return result;
}

QString effectiveTemplate(const QString& stored, const QString& builtIn) {
    // The stored text is returned untrimmed when it holds anything besides blanks.
    return stored.trimmed().isEmpty() ? builtIn : stored;
}

} // namespace kelvaro::notices
