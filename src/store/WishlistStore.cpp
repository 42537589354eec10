/*
 * Keeps a persisted list of offer lines through PersistedStore, each line a JSON object known by
 * its "id". fromJson filters the stored lines on load, and every change goes through update or
 * reset. addItem skips a line with no id or an id already listed and drops its quantity.
 * removeItem takes out every line with the given id, and isInWishlist scans the current state.
 */
#include "store/WishlistStore.h"

#include <algorithm>

namespace kelvaro {

namespace {

// A line that is not an object, or has no string id, yields an empty id, which validLines then
// rejects.
QString idOf(const QJsonValue& line) {
    return line.toObject().value(QStringLiteral("id")).toString();
}

// Lines that are not objects or carry no id cannot be shown, ordered or removed: a hand-edited
// or damaged settings file never reaches the screens with them.
QJsonArray validLines(const QJsonArray& stored) {
    QJsonArray lines;
    for (const QJsonValue& v : stored) {
        if (v.isObject() && !idOf(v).isEmpty()) {
            lines.append(v);
        }
    }
    return lines;
}

} // namespace

// A missing or non-array "items" value gives an empty array, so the wishlist loads empty.
Wishlist Wishlist::fromJson(const QJsonObject& o) {
    return {validLines(o.value(QStringLiteral("items")).toArray())};
}

WishlistStore::WishlistStore(SettingsStore& settings, QObject* parent)
    : PersistedStore(settings, QString::fromLatin1(Key), {}, 0, {}, parent) {}

void WishlistStore::addItem(const QJsonObject& line) {
    const QString id = line.value(QStringLiteral("id")).toString();
    if (id.isEmpty() || isInWishlist(id)) {
        return;
    }
    QJsonObject stored = line;
    stored.remove(QStringLiteral("quantity"));
    update([&](Wishlist& list) { list.items.append(stored); });
}

void WishlistStore::removeItem(const QString& id) {
    update([&](Wishlist& list) {
        // Walking backward lets removeAt shift later lines without skipping one, and every
        // duplicate of the id is removed.
        for (qsizetype i = list.items.size() - 1; i >= 0; --i) {
            if (idOf(list.items[i]) == id) {
                list.items.removeAt(i);
            }
        }
    });
}

void WishlistStore::clearWishlist() {
    reset();
}

bool WishlistStore::isInWishlist(const QString& id) const {
    return std::any_of(state().items.begin(), state().items.end(),
                       [&](const QJsonValue& v) { return idOf(v) == id; });
}

} // namespace kelvaro
