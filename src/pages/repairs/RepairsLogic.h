#pragma once

#include "components/ui/Style.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The rules of the repair list, apart from its widgets: narrowing, paging, tones and the texts
// built from a repair.
namespace kelvaro::pages::repairs {

inline constexpr int ItemsPerPage = 10;

// What the user narrows the list by. A status filter that is empty means every status; the
// dates count only when both are set (a null date is an empty field).
struct Narrowing {
    QString search;
    QString status;
    QDate start;
    QDate end;

    bool hasDates() const { return start.isValid() && end.isValid(); }
};

// A repair's booking moment: its `booking_date` read as ISO 8601 (or the database's
// "YYYY-MM-DD HH:MM:SS", which is UTC). Empty text gives nullopt; text that does not read
// gives an invalid QDateTime.
std::optional<QDateTime> bookingMoment(const QJsonObject& repair);

// Text (ignoring case, in the customer name, device, tracking id or repair id), status and
// dates (the booking moment from the start of the earlier day to the end of the later one, in
// local time; a repair without booking date passes, one whose date does not read does not).
bool passes(const QJsonObject& repair, const Narrowing& narrowing);
QList<QJsonObject> narrow(const QList<QJsonObject>& repairs, const Narrowing& narrowing);

// Pages of ItemsPerPage: how many (at least 1) and the rows of page `page` (from 1).
int pageCount(qsizetype items);
QList<QJsonObject> pageOf(const QList<QJsonObject>& repairs, int page);

// The status badge's tone in the repair list and the detail screen.
ui::Tone statusTone(const QString& status);
// The priority tag of a board card: none for "Normal", else the first letter in a tone.
struct PriorityTag {
    QString letter;
    ui::Tone tone = ui::Tone::Neutral;
};
std::optional<PriorityTag> priorityTag(const QString& priority);

// "Mar 5" in English whatever the language, in local time; "-" without a date.
QString shortDate(const QJsonObject& repair);
// "145.50 TND" (list) and "146 TND" (board).
QString totalWithDecimals(const QJsonObject& repair);
QString totalRounded(const QJsonObject& repair);
// The first defect's title (else its `defect`), or "No defects listed".
QString firstDefect(const QJsonObject& repair);

} // namespace kelvaro::pages::repairs
