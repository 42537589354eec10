#pragma once

#include "hooks/Services.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class EmptyState;
class ImageLoader;
class PageHeader;
class Pagination;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

class DeleteDeviceModal;
class DeviceBrandModal;
class DeviceModelModal;
class FlowLayout;

// The device catalogue at /devices as the rest of the program sees it: the configured
// backend's devices beside the local models, by brand, in pages of 12. Administrators also
// keep the local brands and models here.
class DevicesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageSize = 12;

    explicit DevicesPage(const Services& services, QWidget* parent = nullptr);

    // The local model a listed device stands for: same name, same brand (ignoring letter case,
    // as the list itself finds a brand).
    static std::optional<DeviceModel> localModelFor(const QJsonObject& device,
                                                    const QList<DeviceModel>& models);
    // "0 appareils", "1 appareil", "2 appareils".
    static QString modelCount(int count);

    void selectBrand(const QString& brand);
    DeviceModelModal* deviceModal() const { return m_deviceModal; }
    DeviceBrandModal* brandModal() const { return m_brandModal; }
    DeleteDeviceModal* deleteModal() const { return m_deleteModal; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void setSearch(const QString& search);
    void readLocal();
    void showBrandFilter();
    void showDevices();
    void showLocalBrands();
    QWidget* makeDeviceCard(const QJsonObject& device);
    QWidget* makeBrandCard(const DeviceBrand& brand, int models);

    Services m_services;
    bool m_isAdmin;
    QString m_search;
    QString m_brand;
    int m_page = 1;
    QJsonArray m_remoteBrands;
    QList<DeviceBrand> m_localBrands;
    QList<DeviceModel> m_localModels;
    QPointer<hooks::QueryObserver> m_brands;
    QPointer<hooks::QueryObserver> m_devices;
    QPointer<hooks::QueryObserver> m_localBrandsQuery;
    QPointer<hooks::QueryObserver> m_localModelsQuery;
    ui::PageHeader* m_header;
    QPushButton* m_addBrand;
    QPushButton* m_addDevice;
    QTabWidget* m_tabs;
    QWidget* m_brandFilter;
    FlowLayout* m_brandButtons;
    ui::SearchInput* m_deviceSearch;
    QStackedWidget* m_deviceStack;
    QWidget* m_cardPage;
    QGridLayout* m_cards;
    ui::Pagination* m_pagination;
    ui::EmptyState* m_noDevices;
    QPushButton* m_emptyAddDevice;
    ui::SearchInput* m_brandSearch;
    QStackedWidget* m_brandStack;
    QGridLayout* m_brandCards;
    ui::EmptyState* m_noBrands;
    QPushButton* m_emptyAddBrand;
    ui::ImageLoader* m_logos;
    DeviceModelModal* m_deviceModal;
    DeviceBrandModal* m_brandModal;
    DeleteDeviceModal* m_deleteModal;
};

} // namespace kelvaro::pages
