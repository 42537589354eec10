/*
 * Builds the devices screen: a tab of remote device cards filtered by brand buttons, a search text
 * and pages, and, for administrators, a tab of local brand cards. Query observers feed it.
 * useBrands fills the brand filter, useDevices (recreated by selectBrand for each chosen brand)
 * fills the device grid, and the local brand and model queries supply the Local badges, the edit
 * and delete actions and the per-brand model counts. Every change rebuilds the affected grid from
 * scratch through showDevices, showLocalBrands or showBrandFilter. The three dialogs are created
 * once and reopened with the clicked record; nothing here listens to their saved or deleted
 * signals.
 */
#include "pages/devices/DevicesPage.h"

#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/ImageLoader.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Pagination.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/QueryObserver.h"
#include "hooks/useDevices.h"
#include "hooks/usePermissions.h"
#include "i18n/I18n.h"
#include "pages/common/DeviceTypeSymbol.h"
#include "pages/common/FlowLayout.h"
#include "pages/devices/DeleteDeviceModal.h"
#include "pages/devices/DeviceBrandModal.h"
#include "pages/devices/DeviceModelModal.h"
#include "store/LocalAuthStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Both grids place the card at index i at row i / Columns and column i % Columns. With 3 columns,
// the fifth card (index 4) lands at row 1, column 1.
constexpr int Columns = 3;

// Reads a record value as text whatever its JSON type. A string is returned as is and other values
// go through QVariant, so a number 5 becomes "5" and a missing key gives an empty string.
QString field(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// widgetResizable lets the card holder follow the scroll area's width instead of keeping its own
// size.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Deletes each card widget together with its layout item. takeAt(0) returns null once the grid is
// empty, which ends the loop.
void clearGrid(QGridLayout* grid) {
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Plain text keeps names taken from records from being read as rich text. The object name is
// optional.
QLabel* plainLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) {
        label->setObjectName(QLatin1String(name));
    }
    return label;
}

// The hint becomes the tooltip, and callers later build the accessible name from that tooltip plus
// the record name.
QToolButton* iconButton(const QString& symbol, const QColor& colour, const QString& hint,
                        const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ui::symbols::icon(symbol, colour, 16));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    ui::setButtonKind(button, ui::ButtonKind::Ghost);
    return button;
}

} // namespace

DevicesPage::DevicesPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_isAdmin(services.localAuth && hooks::usePermissions(*services.localAuth).isAdmin)
    , m_logos(new ui::ImageLoader(this)) {
    setObjectName(QStringLiteral("devicesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    m_header = new ui::PageHeader(this);
    m_addBrand = new QPushButton(m_header);
    m_addBrand->setObjectName(QStringLiteral("addBrandButton"));
    m_addDevice = new QPushButton(m_header);
    m_addDevice->setObjectName(QStringLiteral("addDeviceButton"));
    ui::setButtonKind(m_addDevice, ui::ButtonKind::Primary);
    // Only administrators get the add buttons in the header; for others they are created but
    // hidden, so retranslateUi can still set their text.
    if (m_isAdmin) {
        m_header->addAction(m_addBrand);
        m_header->addAction(m_addDevice);
    } else {
        m_addBrand->hide();
        m_addDevice->hide();
    }
    layout->addWidget(m_header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("devicesTabs"));
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs, 1);

    // The device list.
    auto* devicesTab = new QWidget(m_tabs);
    auto* devicesLayout = new QVBoxLayout(devicesTab);
    devicesLayout->setContentsMargins(0, 16, 0, 0);
    devicesLayout->setSpacing(12);
    m_brandFilter = new QWidget(devicesTab);
    m_brandFilter->setObjectName(QStringLiteral("brandFilter"));
    m_brandButtons = new FlowLayout(m_brandFilter, 8);
    devicesLayout->addWidget(m_brandFilter);
    m_deviceSearch = new ui::SearchInput(devicesTab);
    m_deviceSearch->setObjectName(QStringLiteral("deviceSearch"));
    devicesLayout->addWidget(m_deviceSearch);
    m_deviceStack = new QStackedWidget(devicesTab);
    // Stack order matters: index 0 is the loader, then the card page, then the empty state.
    // showDevices shows index 0 while no device data exists.
    m_deviceStack->addWidget(new ui::PageLoader(m_deviceStack));
    m_cardPage = new QWidget(m_deviceStack);
    auto* cardPageLayout = new QVBoxLayout(m_cardPage);
    cardPageLayout->setContentsMargins(0, 0, 0, 0);
    auto* cardHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(cardHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_cards = new QGridLayout;
    m_cards->setSpacing(12);
    holderLayout->addLayout(m_cards);
    // The stretch below the grid keeps a short list of cards at the top of the scroll area.
    holderLayout->addStretch(1);
    cardPageLayout->addWidget(scrolling(cardHolder, m_cardPage), 1);
    m_pagination = new ui::Pagination(m_cardPage);
    m_pagination->setObjectName(QStringLiteral("devicePagination"));
    cardPageLayout->addWidget(m_pagination);
    m_deviceStack->addWidget(m_cardPage);
    m_noDevices = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_deviceStack);
    m_noDevices->setObjectName(QStringLiteral("noDevices"));
    m_emptyAddDevice = new QPushButton(m_noDevices);
    m_emptyAddDevice->setObjectName(QStringLiteral("emptyAddDeviceButton"));
    ui::setButtonKind(m_emptyAddDevice, ui::ButtonKind::Primary);
    // The empty state offers the add action only to administrators.
    if (m_isAdmin) {
        m_noDevices->setAction(m_emptyAddDevice);
    } else {
        m_emptyAddDevice->hide();
    }
    m_deviceStack->addWidget(m_noDevices);
    devicesLayout->addWidget(m_deviceStack, 1);
    m_tabs->addTab(devicesTab, QString());

    // The local brands, administrators only.
    auto* brandsTab = new QWidget(m_tabs);
    auto* brandsLayout = new QVBoxLayout(brandsTab);
    brandsLayout->setContentsMargins(0, 16, 0, 0);
    brandsLayout->setSpacing(12);
    m_brandSearch = new ui::SearchInput(brandsTab);
    m_brandSearch->setObjectName(QStringLiteral("brandSearch"));
    brandsLayout->addWidget(m_brandSearch);
    m_brandStack = new QStackedWidget(brandsTab);
    auto* brandHolder = new QWidget;
    auto* brandHolderLayout = new QVBoxLayout(brandHolder);
    brandHolderLayout->setContentsMargins(0, 0, 0, 0);
    m_brandCards = new QGridLayout;
    m_brandCards->setSpacing(12);
    brandHolderLayout->addLayout(m_brandCards);
    brandHolderLayout->addStretch(1);
    m_brandStack->addWidget(scrolling(brandHolder, m_brandStack));
    m_noBrands = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_brandStack);
    m_noBrands->setObjectName(QStringLiteral("noBrands"));
    m_emptyAddBrand = new QPushButton(m_noBrands);
    m_emptyAddBrand->setObjectName(QStringLiteral("emptyAddBrandButton"));
    // No admin check is needed here, because the whole brands tab is only added for
    // administrators.
    m_noBrands->setAction(m_emptyAddBrand);
    m_brandStack->addWidget(m_noBrands);
    brandsLayout->addWidget(m_brandStack, 1);
    // Non-administrators get a single tab with the tab bar hidden, and retranslateUi then skips
    // tab 1 because count() is 1.
    if (m_isAdmin) {
        m_tabs->addTab(brandsTab, QString());
    } else {
        brandsTab->hide();
        m_tabs->tabBar()->hide();
    }

    // The dialogs are built once and parented to the page; each opening fills them with the
    // clicked record.
    m_deviceModal = new DeviceModelModal(m_services, this);
    m_brandModal = new DeviceBrandModal(m_services, this);
    m_deleteModal = new DeleteDeviceModal(m_services, this);

    // The dialog receives the local brand list as it stands at click time.
    connect(m_addDevice, &QPushButton::clicked, this,
            [this] { m_deviceModal->openForNew(m_localBrands); });
    // The empty-state button simply clicks the header button, so both share one handler.
    connect(m_emptyAddDevice, &QPushButton::clicked, m_addDevice, &QPushButton::click);
    connect(m_addBrand, &QPushButton::clicked, m_brandModal, &DeviceBrandModal::openForNew);
    connect(m_emptyAddBrand, &QPushButton::clicked, m_brandModal, &DeviceBrandModal::openForNew);
    connect(m_deviceSearch, &ui::SearchInput::valueChanged, this, &DevicesPage::setSearch);
    connect(m_brandSearch, &ui::SearchInput::valueChanged, this, &DevicesPage::setSearch);
    // The page number is stored first, and showDevices clamps it to the available range.
    connect(m_pagination, &ui::Pagination::pageChanged, this, [this](int page) {
        m_page = page;
        showDevices();
    });

    m_brands = hooks::useBrands(m_services, std::nullopt, this);
    connect(m_brands, &hooks::QueryObserver::changed, this, &DevicesPage::showBrandFilter);
    // The local lists are read before the first device render, so the Local badges can appear on
    // it. selectBrand with an empty name then creates the unfiltered device query.
    readLocal();
    selectBrand(QString());
    retranslateUi();
}

void DevicesPage::readLocal() {
    m_localBrandsQuery = hooks::useLocalBrands(m_services, this);
    m_localModelsQuery = hooks::useLocalDeviceModels(m_services, this);
    auto refresh = [this] {
        // A query without data leaves the previous list in place rather than emptying it.
        if (m_localBrandsQuery && m_localBrandsQuery->hasData()) {
            m_localBrands = m_localBrandsQuery->data<QList<DeviceBrand>>();
        }
        if (m_localModelsQuery && m_localModelsQuery->hasData()) {
            m_localModels = m_localModelsQuery->data<QList<DeviceModel>>();
        }
        retranslateUi(); // the brands tab's count
        showLocalBrands();
        showDevices(); // the "Local" badges
    };
    connect(m_localBrandsQuery, &hooks::QueryObserver::changed, this, refresh);
    connect(m_localModelsQuery, &hooks::QueryObserver::changed, this, refresh);
    // Runs once now, so data the queries already hold is shown without waiting for a change.
    refresh();
}

void DevicesPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // Cards and filter buttons carry translated text fixed at build time, so they are rebuilt
        // on a language change.
        showBrandFilter();
        showDevices();
        showLocalBrands();
    }
    QWidget::changeEvent(event);
}

void DevicesPage::retranslateUi() {
    const I18n& t = i18n();
    m_header->setTitle(t.t(QStringLiteral("devices.title")));
    m_addBrand->setText(t.t(QStringLiteral("devices.addBrand")));
    m_addBrand->setAccessibleName(m_addBrand->text());
    m_addDevice->setText(t.t(QStringLiteral("devices.addDevice")));
    m_addDevice->setAccessibleName(m_addDevice->text());
    m_emptyAddDevice->setText(m_addDevice->text());
    m_emptyAddDevice->setAccessibleName(m_addDevice->text());
    m_emptyAddBrand->setText(m_addBrand->text());
    m_emptyAddBrand->setAccessibleName(m_addBrand->text());
    m_tabs->setTabText(0, t.t(QStringLiteral("devices.title")));
    if (m_tabs->count() > 1) {
        // The tab text is the translated prefix, then the local brand count, then a closing
        // parenthesis; for example, 4 brands append "4)".
        m_tabs->setTabText(1, i18n().t(QStringLiteral("devicesScreen.brandsCount")) +
                                  QString::number(m_localBrands.size()) + QLatin1Char(')'));
    }
    m_deviceSearch->setPlaceholder(t.t(QStringLiteral("devices.searchDevices")));
    m_brandSearch->setPlaceholder(i18n().t(QStringLiteral("devicesScreen.searchBrand")));
    m_noDevices->setTitle(t.t(QStringLiteral("devices.noDevices")));
    // The empty-state hint depends on whether a search or brand filter is active, which is why
    // setSearch and selectBrand call retranslateUi.
    m_noDevices->setDescription(m_search.isEmpty() && m_brand.isEmpty()
                                    ? t.t(QStringLiteral("devices.addFirst"))
                                    : t.t(QStringLiteral("devices.adjustFilters")));
    m_noBrands->setTitle(i18n().t(QStringLiteral("devicesScreen.noBrand")));
    m_noBrands->setDescription(i18n().t(QStringLiteral("devicesScreen.addFirstBrand")));
}

void DevicesPage::setSearch(const QString& search) {
    m_search = search;
    // One search text for both tabs.
    if (m_deviceSearch->value() != search) {
        m_deviceSearch->setValue(search);
    }
    // Each input is written only when it differs, so an echoed valueChanged cannot keep calling
    // setSearch.
    if (m_brandSearch->value() != search) {
        m_brandSearch->setValue(search);
    }
    // A new search starts again at page 1.
    m_page = 1;
    retranslateUi();
    showDevices();
    showLocalBrands();
}

void DevicesPage::selectBrand(const QString& brand) {
    m_brand = brand;
    m_page = 1;
    // Deleting the old observer stops its changed signal from reaching showDevices. The first call
    // deletes a null pointer, which does nothing.
    delete m_devices;
    // An empty brand means no brand filter is passed to the query.
    m_devices = hooks::useDevices(m_services,
                                  brand.isEmpty() ? std::nullopt : std::optional<QString>(brand),
                                  std::nullopt, this);
    connect(m_devices, &hooks::QueryObserver::changed, this, &DevicesPage::showDevices);
    retranslateUi();
    showBrandFilter();
    showDevices();
}

void DevicesPage::showBrandFilter() {
    // Without data, the previously read remote brand list is reused.
    if (m_brands && m_brands->hasData()) {
        m_remoteBrands = m_brands->data<QJsonArray>();
    }
    // The buttons are rebuilt on each call, so their checked state always follows m_brand.
    m_brandButtons->clear();
    auto add = [this](const QString& label, const QString& brand) {
        auto* button = new QPushButton(label, m_brandFilter);
        button->setObjectName(QStringLiteral("brandFilterButton"));
        button->setAccessibleName(label);
        button->setCheckable(true);
        button->setChecked(brand == m_brand);
        ui::setButtonKind(button,
                          brand == m_brand ? ui::ButtonKind::Primary : ui::ButtonKind::Secondary);
        // Queued: the click must not delete its own button under its feet.
        connect(button, &QPushButton::clicked, this, [this, brand] {
            QMetaObject::invokeMethod(
                this, [this, brand] { selectBrand(brand); }, Qt::QueuedConnection);
        });
        m_brandButtons->addWidget(button);
    };
    // The first button uses an empty brand, which matches m_brand when no filter is set.
    add(i18n().t(QStringLiteral("devices.allBrands")), QString());
    for (const QJsonValue& value : std::as_const(m_remoteBrands)) {
        // Each remote brand's name serves both as the button label and as the filter value passed
        // to selectBrand.
        const QString name = field(value.toObject(), "name");
        add(name, name);
    }
}

// A device matches a local model when the names are equal exactly and the brands are equal
// ignoring case. A model without a brand name compares as an empty string, so it matches only
// devices whose brand is empty or missing.
std::optional<DeviceModel> DevicesPage::localModelFor(const QJsonObject& device,
                                                      const QList<DeviceModel>& models) {
    const QString name = field(device, "device_name");
    const QString brand = field(device, "brand");
    for (const DeviceModel& model : models) {
        if (model.name == name && QString::compare(model.brandName.value_or(QString()), brand,
                                                   Qt::CaseInsensitive) == 0) {
            return model;
        }
    }
    return std::nullopt;
}

QString DevicesPage::modelCount(int count) {
    // Only a count of exactly 1 uses the singular key; 0 and every other count use count_other.
    return i18n().t(count == 1 ? QStringLiteral("devicesScreen.count_one")
                               : QStringLiteral("devicesScreen.count_other"),
                    {{QStringLiteral("n"), QString::number(count)}});
}

void DevicesPage::showDevices() {
    // Without data, an error shows the empty state and anything else shows the loader.
    if (!m_devices || !m_devices->hasData()) {
        if (m_devices && m_devices->isError()) {
            m_deviceStack->setCurrentWidget(m_noDevices);
        } else {
            m_deviceStack->setCurrentIndex(0); // no list yet at all
        }
        return;
    }
    // The search is case-insensitive and matches either the device name or the model field.
    const QString search = m_search.toLower();
    QList<QJsonObject> shown;
    for (const QJsonValue& value : m_devices->data<QJsonArray>()) {
        const QJsonObject device = value.toObject();
        if (search.isEmpty() || field(device, "device_name").toLower().contains(search) ||
            field(device, "model").toLower().contains(search)) {
            shown.append(device);
        }
    }
    if (shown.isEmpty()) {
        m_deviceStack->setCurrentWidget(m_noDevices);
        return;
    }
    // This rounds up: shown.size() = 2 × PageSize + 1 gives 3 pages.
    const int pages = int((shown.size() + PageSize - 1) / PageSize);
    // A page that is out of range after the list shrank is pulled back; for example, page 5
    // becomes page 3 when only 3 pages are left.
    m_page = std::clamp(m_page, 1, pages);
    clearGrid(m_cards);
    const int first = (m_page - 1) * PageSize;
    // The last page may hold fewer than PageSize cards.
    for (int i = first; i < std::min(int(shown.size()), first + PageSize); ++i) {
        m_cards->addWidget(makeDeviceCard(shown.at(i)), (i - first) / Columns,
                           (i - first) % Columns);
    }
    // Equal stretch keeps the columns the same width even when the last row is partly filled.
    for (int c = 0; c < Columns; ++c) {
        m_cards->setColumnStretch(c, 1);
    }
    m_pagination->setPages(m_page, pages, int(shown.size()), PageSize);
    m_deviceStack->setCurrentWidget(m_cardPage);
}

QWidget* DevicesPage::makeDeviceCard(const QJsonObject& device) {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("deviceCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The device type picks the icon and, when it is not empty, adds a neutral badge.
    const QString type = field(device, "device_type");
    auto* icon = new QLabel(card);
    icon->setPixmap(
        ui::symbols::icon(deviceTypeSymbol(type), ui::theme::Primary, 28).pixmap(28, 28));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    const QString name = field(device, "device_name");
    auto* nameLabel = plainLabel(name, card, "deviceCardName");
    ui::setTextRole(nameLabel, ui::TextRole::Strong);
    // Aligned by the layout, so a Latin name in a right-to-left screen stays at the leading edge.
    text->addWidget(nameLabel, 0, Qt::AlignLeft);
    auto* brandLabel = plainLabel(field(device, "brand"), card, "deviceCardBrand");
    ui::setTextRole(brandLabel, ui::TextRole::Muted);
    text->addWidget(brandLabel, 0, Qt::AlignLeft);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    if (!type.isEmpty()) {
        badges->addWidget(new ui::Badge(type, ui::Tone::Neutral, card));
    }
    // The local model, if any, adds the Local badge and is what the edit and delete buttons act
    // on.
    const std::optional<DeviceModel> local = localModelFor(device, m_localModels);
    if (local) {
        auto* badge =
            new ui::Badge(i18n().t(QStringLiteral("devicesScreen.local")), ui::Tone::Success, card);
        badge->setObjectName(QStringLiteral("localBadge"));
        badges->addWidget(badge);
    }
    badges->addStretch(1);
    text->addLayout(badges);
    row->addLayout(text, 1);
    // Edit and delete appear only on devices with a matching local model, and only for
    // administrators. The model is copied into the handlers, so they keep acting on the record
    // this card was built from.
    if (local && m_isAdmin) {
        const DeviceModel model = *local;
        auto* edit = iconButton(QStringLiteral("pencil"), ui::theme::Muted,
                                i18n().t(QStringLiteral("common.edit")), "editDeviceButton", card);
        edit->setAccessibleName(edit->toolTip() + QLatin1Char(' ') + name);
        auto* remove =
            iconButton(QStringLiteral("trash"), ui::theme::Danger,
                       i18n().t(QStringLiteral("common.delete")), "deleteDeviceButton", card);
        remove->setAccessibleName(remove->toolTip() + QLatin1Char(' ') + name);
        connect(edit, &QToolButton::clicked, this,
                [this, model] { m_deviceModal->openForEdit(model, m_localBrands); });
        connect(remove, &QToolButton::clicked, this, [this, model] {
            m_deleteModal->openFor(DeleteDeviceModal::Kind::Device, model.id, model.name);
        });
        row->addWidget(edit, 0, Qt::AlignTop);
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    card->body()->addLayout(row);
    return card;
}

void DevicesPage::showLocalBrands() {
    clearGrid(m_brandCards);
    const QString search = m_search.toLower();
    // Models are counted per brand id once, so each brand card looks up its count by id.
    QHash<QString, int> counts;
    for (const DeviceModel& model : std::as_const(m_localModels)) {
        ++counts[model.brandId];
    }
    int shown = 0;
    for (const DeviceBrand& brand : std::as_const(m_localBrands)) {
        // The brand search matches names ignoring case.
        if (!search.isEmpty() && !brand.name.toLower().contains(search)) {
            continue;
        }
        // Positions come from the count of cards shown, not the list index, so filtered-out brands
        // leave no gaps in the grid.
        m_brandCards->addWidget(makeBrandCard(brand, counts.value(brand.id)), shown / Columns,
                                shown % Columns);
        ++shown;
    }
    for (int c = 0; c < Columns; ++c) {
        m_brandCards->setColumnStretch(c, 1);
    }
    // The empty state appears only when there are no local brands at all. A search that matches
    // none leaves the grid page showing with no cards.
    m_brandStack->setCurrentIndex(m_localBrands.isEmpty() ? 1 : 0);
}

QWidget* DevicesPage::makeBrandCard(const DeviceBrand& brand, int models) {
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("brandCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* logo = new QLabel(card);
    logo->setObjectName(QStringLiteral("brandLogo"));
    logo->setFixedSize(40, 40);
    logo->setAlignment(Qt::AlignCenter);
    // The tag symbol is shown until a logo image arrives, and stays if no logo URL is set.
    const QPixmap placeholder =
        ui::symbols::icon(QStringLiteral("tag"), ui::theme::Muted, 24).pixmap(24, 24);
    logo->setPixmap(placeholder);
    if (brand.logoUrl && !brand.logoUrl->isEmpty()) {
        // Only a non-null image replaces the placeholder, scaled to fit 40×40 with its aspect
        // ratio kept.
        m_logos->load(*brand.logoUrl, logo, [logo](const QImage& image) {
            if (!image.isNull()) {
                logo->setPixmap(QPixmap::fromImage(
                    image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
        });
    }
    row->addWidget(logo);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = plainLabel(brand.name, card, "brandCardName");
    ui::setTextRole(name, ui::TextRole::Strong);
    text->addWidget(name, 0, Qt::AlignLeft);
    auto* count = plainLabel(modelCount(models), card, "brandCardCount");
    ui::setTextRole(count, ui::TextRole::Muted);
    text->addWidget(count, 0, Qt::AlignLeft);
    row->addLayout(text, 1);
    auto* edit = iconButton(QStringLiteral("pencil"), ui::theme::Muted,
                            i18n().t(QStringLiteral("common.edit")), "editBrandButton", card);
    edit->setAccessibleName(edit->toolTip() + QLatin1Char(' ') + brand.name);
    auto* remove = iconButton(QStringLiteral("trash"), ui::theme::Danger,
                              i18n().t(QStringLiteral("common.delete")), "deleteBrandButton", card);
    remove->setAccessibleName(remove->toolTip() + QLatin1Char(' ') + brand.name);
    // A brand that still has local models cannot be deleted; its button is disabled and its
    // tooltip names the reason instead.
    if (models > 0) {
        remove->setEnabled(false);
        remove->setToolTip(i18n().t(QStringLiteral("devicesScreen.deleteDevicesFirst")));
    }
    connect(edit, &QToolButton::clicked, this, [this, brand] { m_brandModal->openForEdit(brand); });
    connect(remove, &QToolButton::clicked, this, [this, brand] {
        m_deleteModal->openFor(DeleteDeviceModal::Kind::Brand, brand.id, brand.name);
    });
    row->addWidget(edit);
    row->addWidget(remove);
    card->body()->addLayout(row);
    return card;
}

} // namespace kelvaro::pages
