/*
 * Holds the repair list's rules as free functions that keep no state and read only the JSON object
 * they are given. A repair's booking moment is read from its `booking_date`. passes tests one
 * repair against a Narrowing, and narrow keeps the repairs that pass. pageCount and pageOf split
 * the narrowed list into pages. The remaining functions turn status, priority, date, total and
 * defect fields into tones and display text; shortDate reads its date through bookingMoment, as
 * passes does.
 */
#include "pages/repairs/RepairsLogic.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"

#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>

namespace kelvaro::pages::repairs {

namespace {

// A missing key or a value that is not a string gives an empty QString, so callers treat both as
// "not set".
QString textOf(const QJsonObject& repair, const char* key) {
    return repair.value(QLatin1String(key)).toString();
}

} // namespace

std::optional<QDateTime> bookingMoment(const QJsonObject& repair) {
    const QString text = textOf(repair, "booking_date").trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The ISO form is tried first; it takes a "T" between date and time and an optional zone or
    // offset.
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid()) {
        // The database's own default form carries no zone and is UTC.
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid()) {
            when.setTimeZone(QTimeZone::utc());
        }
    }
    // An unreadable text comes back as an invalid QDateTime rather than nullopt, so callers can
    // tell "no date" from "a date that does not read".
    return when;
}

bool passes(const QJsonObject& repair, const Narrowing& narrowing) {
    if (!narrowing.search.isEmpty()) {
        bool found = false;
        // Matches are substrings, and the loop stops at the first field that holds the search
        // text.
        for (const char* key : {"customer_name", "device", "tracking_id", "name"}) {
            if (textOf(repair, key).contains(narrowing.search, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    if (!narrowing.status.isEmpty() && textOf(repair, "status") != narrowing.status) {
        return false;
    }
    if (narrowing.hasDates()) {
        const std::optional<QDateTime> when = bookingMoment(repair);
        // Without a booking date, the date range does not hide the repair.
        if (!when) {
            return true;
        }
        // A date that is present but unreadable never falls inside a range, so the repair is
        // hidden.
        if (!when->isValid()) {
            return false;
        }
        // A range typed backwards still means the days between the two dates, both included.
        const QDate first = std::min(narrowing.start, narrowing.end);
        const QDate last = std::max(narrowing.start, narrowing.end);
        // Both bounds are local-time midnights; QDateTime compares instants, so a UTC booking is
        // weighed against local days.
        const QDateTime from = first.startOfDay();
        const QDateTime to = last.endOfDay();
        return *when >= from && *when <= to;
    }
    return true;
}

QList<QJsonObject> narrow(const QList<QJsonObject>& repairs, const Narrowing& narrowing) {
    QList<QJsonObject> shown;
    for (const QJsonObject& repair : repairs) {
        if (passes(repair, narrowing)) {
            shown.append(repair);
        }
    }
    return shown;
}

int pageCount(qsizetype items) {
    // Rounds up and never returns 0: 0 items give 1 page, 10 give 1, 11 give 2.
    return std::max(1, int((items + ItemsPerPage - 1) / ItemsPerPage));
}

QList<QJsonObject> pageOf(const QList<QJsonObject>& repairs, int page) {
    // A page below 1 counts as page 1. Page 3 starts at row 20; with 25 repairs, mid returns the
    // last 5, and with 20 or fewer it returns an empty list.
    const qsizetype first = qsizetype(std::max(page, 1) - 1) * ItemsPerPage;
    if (first >= repairs.size()) {
        return {};
    }
    return repairs.mid(first, ItemsPerPage);
}

ui::Tone statusTone(const QString& status) {
    // Exact, case-sensitive matches on the stored status; any other status is Neutral.
    if (status == QLatin1String("Pending Review")) {
        return ui::Tone::Warning;
    }
    if (status == QLatin1String("In Progress")) {
        return ui::Tone::Info;
    }
    if (status == QLatin1String("Completed") || status == QLatin1String("Ready for Pickup")) {
        return ui::Tone::Success;
    }
    if (status == QLatin1String("Cancelled")) {
        return ui::Tone::Danger;
    }
    return ui::Tone::Neutral;
}

std::optional<PriorityTag> priorityTag(const QString& priority) {
    if (priority.isEmpty() || priority == QLatin1String("Normal")) {
        return std::nullopt;
    }
    // Any priority other than Urgent or High, for example "Low", gets Info and the tag "L".
    const ui::Tone tone = priority == QLatin1String("Urgent") ? ui::Tone::Danger
                          : priority == QLatin1String("High") ? ui::Tone::Warning
                                                              : ui::Tone::Info;
    return PriorityTag{priority.left(1).toUpper(), tone};
}

QString shortDate(const QJsonObject& repair) {
    const std::optional<QDateTime> when = bookingMoment(repair);
    if (!when || !when->isValid()) {
        return QStringLiteral("-");
    }
    return labels::dateTime(*when, QStringLiteral("d MMM"));
}

QString totalWithDecimals(const QJsonObject& repair) {
    // A missing or non-numeric `grand_total` reads as 0, giving "0.00 TND".
    return QString::number(repair.value(QStringLiteral("grand_total")).toDouble(), 'f', 2) +
           QStringLiteral(" TND");
}

QString totalRounded(const QJsonObject& repair) {
    return QString::number(repair.value(QStringLiteral("grand_total")).toDouble(), 'f', 0) +
           QStringLiteral(" TND");
}

QString firstDefect(const QJsonObject& repair) {
    // With no `defects` array or an empty one, at(0) yields an undefined value whose object is
    // empty, so both titles are empty and the translated fallback is used.
    const QJsonObject defect = repair.value(QStringLiteral("defects")).toArray().at(0).toObject();
    QString title = textOf(defect, "defect_title");
    if (title.isEmpty()) {
        title = textOf(defect, "defect");
    }
    return title.isEmpty() ? i18n().t(QStringLiteral("board.noDefects")) : title;
}

} // namespace kelvaro::pages::repairs
