#pragma once

#include "store/PersistedState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kelvaro {

// The marketplace cart's fields: its lines in the order added. A line is an object with `id`
// (the offer), `vendorPartId`, `name`, `device`, `quality`, `price`, `quantity` (at least 1)
// and `vendor` (`id`, `companyName`, `rating`, `city`, `logo`).
struct Cart {
    QJsonArray items;

    QJsonObject toJson() const { return {{QStringLiteral("items"), items}}; }
    static Cart fromJson(const QJsonObject& o);
    bool operator==(const Cart&) const = default;
};

// `useCartStore`: persisted under "repair-app-cart", shared by every local user of the machine.
class CartStore : public PersistedStore<Cart> {
    Q_OBJECT
public:
    static constexpr auto Key = "repair-app-cart";

    explicit CartStore(SettingsStore& settings, QObject* parent = nullptr);

    const QJsonArray& items() const { return state().items; }
    int lineCount() const { return int(state().items.size()); }

    // One line per offer: an offer already in the cart gets one more, its other fields kept.
    void addItem(const QJsonObject& line);
    void removeItem(const QString& id);
    // Never below 1: a line leaves the cart only through removeItem.
    void updateQuantity(const QString& id, int quantity);
    void clearCart();
    // Removes every line of these vendors (the orders sent to them went through).
    void removeVendors(const QStringList& vendorIds);
    double getTotal() const;
};

} // namespace kelvaro
