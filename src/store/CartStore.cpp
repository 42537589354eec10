/*
 * Keeps the marketplace cart as a JSON array of lines inside a persisted state, with each mutation
 * done through update() on that state. Lines are matched by their id field: loading drops lines
 * without one and clamps quantities, adding an existing id raises its quantity, and removal
 * deletes every line with that id or vendor. The total is computed on demand from price and
 * quantity.
 */
#include "store/CartStore.h"

#include <algorithm>

namespace kelvaro {

namespace {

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

Cart Cart::fromJson(const QJsonObject& o) {
    // Quantities that are missing or not whole numbers become 1 through toInt's default, and those
    // under 1 are raised to 1, so every loaded line keeps the at-least-one rule.
    QJsonArray lines = validLines(o.value(QStringLiteral("items")).toArray());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines[i].toObject();
        line.insert(QStringLiteral("quantity"),
                    std::max(1, line.value(QStringLiteral("quantity")).toInt(1)));
        lines[i] = line;
    }
    return {lines};
}

CartStore::CartStore(SettingsStore& settings, QObject* parent)
    : PersistedStore(settings, QString::fromLatin1(Key), {}, 0, {}, parent) {}

void CartStore::addItem(const QJsonObject& line) {
    const QString id = line.value(QStringLiteral("id")).toString();
    // A line without an id is ignored, since nothing could later find or remove it.
    if (id.isEmpty()) {
        return;
    }
    update([&](Cart& cart) {
        for (qsizetype i = 0; i < cart.items.size(); ++i) {
            if (idOf(cart.items[i]) == id) {
                QJsonObject existing = cart.items[i].toObject();
                // A stored line without a usable quantity counts as 1, so a repeated add makes it
                // 2.
                existing.insert(QStringLiteral("quantity"),
                                existing.value(QStringLiteral("quantity")).toInt(1) + 1);
                cart.items[i] = existing;
                return;
            }
        }
        QJsonObject added = line;
        // A new line always starts at 1, whatever quantity the caller's object carried.
        added.insert(QStringLiteral("quantity"), 1);
        cart.items.append(added);
    });
}

void CartStore::removeItem(const QString& id) {
    update([&](Cart& cart) {
        // Walking backwards keeps the remaining indices valid after removeAt and removes duplicate
        // ids too.
        for (qsizetype i = cart.items.size() - 1; i >= 0; --i) {
            if (idOf(cart.items[i]) == id) {
                cart.items.removeAt(i);
            }
        }
    });
}

void CartStore::updateQuantity(const QString& id, int quantity) {
    update([&](Cart& cart) {
        for (qsizetype i = 0; i < cart.items.size(); ++i) {
            if (idOf(cart.items[i]) == id) {
                QJsonObject line = cart.items[i].toObject();
                // Every line with this id is clamped, so 0 or -3 become 1.
                line.insert(QStringLiteral("quantity"), std::max(1, quantity));
                cart.items[i] = line;
            }
        }
    });
}

void CartStore::clearCart() {
    reset();
}

void CartStore::removeVendors(const QStringList& vendorIds) {
    update([&](Cart& cart) {
        for (qsizetype i = cart.items.size() - 1; i >= 0; --i) {
            // A line with no vendor object gives an empty id and stays unless vendorIds contains
            // an empty string.
            const QString vendor = cart.items[i]
                                       .toObject()
                                       .value(QStringLiteral("vendor"))
                                       .toObject()
                                       .value(QStringLiteral("id"))
                                       .toString();
            if (vendorIds.contains(vendor)) {
                cart.items.removeAt(i);
            }
        }
    });
}

double CartStore::getTotal() const {
    double total = 0;
    for (const QJsonValue& v : state().items) {
        const QJsonObject line = v.toObject();
        // A missing price counts as 0 and a missing quantity as 1, matching the loading rule.
        total += line.value(QStringLiteral("price")).toDouble() *
                 line.value(QStringLiteral("quantity")).toInt(1);
    }
    return total;
}

} // namespace kelvaro
