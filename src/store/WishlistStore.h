#pragma once

#include "store/PersistedState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kelvaro {

// The same lines without `quantity`, one per offer.
struct Wishlist {
    QJsonArray items;

    QJsonObject toJson() const { return {{QStringLiteral("items"), items}}; }
    static Wishlist fromJson(const QJsonObject& o);
    bool operator==(const Wishlist&) const = default;
};

// `useWishlistStore`: persisted under "repair-app-wishlist".
class WishlistStore : public PersistedStore<Wishlist> {
    Q_OBJECT
public:
    static constexpr auto Key = "repair-app-wishlist";

    explicit WishlistStore(SettingsStore& settings, QObject* parent = nullptr);

    const QJsonArray& items() const { return state().items; }
    // Appends the line unless the offer is already there.
    void addItem(const QJsonObject& line);
    void removeItem(const QString& id);
    void clearWishlist();
    bool isInWishlist(const QString& id) const;
};

} // namespace kelvaro
