#pragma once

#include "components/marketplace/MarketplaceContext.h"
#include "components/ui/Modal.h"
#include "hooks/Services.h"

#include <QJsonObject>

class QLabel;

namespace kelvaro::marketplace {
class MarketplaceSearch;
}

namespace kelvaro::repair {

// "Sourcing Marketplace": the marketplace search panel over a repair. Each "Sélectionner"
// records the offer as a sourcing line of the repair (supplier price the offer's, selling
// price 1.5 times it) through the repair data-access layer, which also moves the repair to
// "Waiting for Parts". A line that fails to store keeps the dialog open and writes nothing.
class MarketplaceSourcingModal : public ui::Modal {
    Q_OBJECT
public:
    static constexpr double SellingFactor = 1.5;

    MarketplaceSourcingModal(const Services& services,
                             const marketplace::MarketplaceContext& context, QWidget* owner);

    // Opens for the repair whose id is `repairId`.
    void openFor(const QString& repairId);
    // The line an offer becomes: item_id, item_name (the part's name and its quality code in
    // parentheses), supplier_price and selling_price.
    static QJsonObject sourcingLine(const QJsonObject& offer);

    // The search panel (made at the first opening).
    marketplace::MarketplaceSearch* search() const { return m_search; }
    bool isSaving() const { return m_saving; }

signals:
    // A line is stored; `repair` is the repair after it.
    void sourced(const QJsonObject& repair);

protected:
    void changeEvent(QEvent* event) override;

private:
    void pick(const QJsonObject& offer);
    void retranslateUi();

    Services m_services;
    marketplace::MarketplaceContext m_context;
    QString m_repairId;
    bool m_saving = false;
    QLabel* m_intro;
    marketplace::MarketplaceSearch* m_search = nullptr;
};

} // namespace kelvaro::repair
