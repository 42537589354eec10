/*
 * Makes ids and UTC text dates. Converting to UTC first means a late local evening can give the
 * next date.
 */
#include "utils/Identifiers.h"

#include <QUuid>

namespace kelvaro {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString isoTimestamp(const QDateTime& when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

QString utcDate(const QDateTime& when) {
    return when.toUTC().date().toString(Qt::ISODate);
}

} // namespace kelvaro
