#pragma once

#include "components/ui/Modal.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvaro::api {
class MarketplaceApi;
}

namespace kelvaro::pages {

// "Ajouter un produit" / "Modifier le produit": an offer of the shop. The part is chosen
// through three chained lists (brand, then its devices, then the device's parts), each asked
// from the server only when the list before it is chosen. A change keeps the offer's part.
class VendorProductModal : public ui::Modal {
    Q_OBJECT
public:
    VendorProductModal(api::MarketplaceApi& api, QWidget* owner);

    // The brands of the first list (the page loads them with its list).
    void setBrands(const QJsonArray& brands);

    // An empty form in add mode.
    void openToAdd();
    // The offer's grade, price, stock, SKU and discount, and its part selected once the lists
    // it needs have loaded.
    void openToChange(const QJsonObject& offer);

    bool isChanging() const { return !m_offerId.isEmpty(); }
    bool isSending() const { return m_sending; }
    bool isLoadingDevices() const { return m_deviceLoads > 0; }
    bool isLoadingParts() const { return m_partLoads > 0; }
    void submit();

signals:
    void saved();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clearForm();
    void chooseBrand(const QString& slug, const QString& thenDevice = {},
                     const QString& thenPart = {});
    void chooseDevice(const QString& deviceId, const QString& thenPart = {});
    void updateState();

    api::MarketplaceApi& m_api;
    QString m_offerId;
    bool m_sending = false;
    int m_deviceLoads = 0;
    int m_partLoads = 0;
    quint64 m_deviceGeneration = 0;
    quint64 m_partGeneration = 0;
    QJsonArray m_brands;

    QComboBox* m_brand;
    QComboBox* m_device;
    QComboBox* m_part;
    QComboBox* m_quality;
    QLineEdit* m_price;
    QLineEdit* m_stock;
    QLineEdit* m_discount;
    QLineEdit* m_sku;
    QPushButton* m_cancel;
    QPushButton* m_submit;
};

} // namespace kelvaro::pages
